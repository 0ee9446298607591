/*
 * Gives access to the current store: without one, OpenStore and Connection throw, while
 * DataDirectory returns a reference to a static empty string.
 */
#include "store/Connection.h"

Store* CurrentStore() {
    return Store::Current();
}

Store& OpenStore() {
    Store* store = CurrentStore();
    if (store == nullptr)
        throw DbError(0, "the database is not open");
    return *store;
}

const std::string& DataDirectory() {
    static const std::string kNone;
    const Store* store = CurrentStore();
    return store != nullptr ? store->dataDirectory() : kNone;
}

Database& Connection() {
    return OpenStore().ThisThreadsConnection();
}
