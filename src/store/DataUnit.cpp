#include "store/DataUnit.h"

#include "platform/LogCategories.h"

void LogDataUnitFailure(const std::exception& error) noexcept {
    try {
        qCInfo(lcStore).noquote() << "a data unit was abandoned:" << error.what();
    } catch (const std::exception&) {
        // The log is best effort: a message that cannot be written is dropped.
    }
}
