#include "control/ProjectDeletion.h"

#include "store/DataUnit.h"
#include "store/ProjectStore.h"
#include "store/ReasonTable.h"
#include "store/Store.h"

bool DropProject(Store& store, std::string_view title) {
    if (IsMasterTableTitle(title))
        return false;
    // The tables are not dropped from under a thread that is still reading or writing them.
    if (!DataUnit([&store] { store.RequireOtherThreadsIdle(); }))
        return false;
    DataUnit([&] { DropLinkTable(store.ThisThreadsConnection(), title); });
    DataUnit([&] { DropFileTable(store.ThisThreadsConnection(), title); });
    DataUnit([&] { DropReasonTable(store.ThisThreadsConnection(), title); });
    DataUnit([&] { DeleteMasterRows(store.ThisThreadsConnection(), title); });
    bool exists = true;
    DataUnit([&] { exists = TitleExists(store.ThisThreadsConnection(), title); });
    return !exists;
}
