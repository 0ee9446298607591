#include "control/ProjectDeletion.h"

#include "store/Connection.h"
#include "store/DataUnit.h"
#include "store/ProjectStore.h"
#include "store/Store.h"

bool DropProject(std::string_view title) {
    if (IsMasterTableTitle(title))
        return false;
    // The tables are not dropped from under a thread that is still reading or writing them.
    if (!DataUnit([] { OpenStore().RequireOtherThreadsIdle(); }))
        return false;
    DataUnit([&] { DropLinkTable(Connection(), title); });
    DataUnit([&] { DropFileTable(Connection(), title); });
    DataUnit([&] { DeleteMasterRows(Connection(), title); });
    bool exists = true;
    DataUnit([&] { exists = TitleExists(Connection(), title); });
    return !exists;
}
