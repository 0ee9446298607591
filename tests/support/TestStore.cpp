/*
 * Keeps one process-wide atomic pointer to the test's store, which the accessors read and Remember
 * and Forget change; the store is not owned here.
 */
#include "support/TestStore.h"

#include <atomic>

namespace {

std::atomic<Store*>& TestStoreSlot() {
    static std::atomic<Store*> current{nullptr};
    return current;
}

}  // namespace

Store* TestStoreOrNull() {
    return TestStoreSlot().load();
}

Store& TestStore() {
    Store* store = TestStoreOrNull();
    if (store == nullptr)
        throw DbError(0, "the database is not open");
    return *store;
}

Database& TestDb() {
    return TestStore().ThisThreadsConnection();
}

const std::string& TestDataDirectory() {
    static const std::string kNone;
    const Store* store = TestStoreOrNull();
    return store != nullptr ? store->dataDirectory() : kNone;
}

void RememberTestStore(Store* store) {
    TestStoreSlot().store(store);
}

void ForgetTestStore(const Store* store) {
    Store* expected = const_cast<Store*>(store);
    // Clears the slot only while it still holds this store, so forgetting an older one leaves a
    // newer one in place.
    TestStoreSlot().compare_exchange_strong(expected, nullptr);
}
