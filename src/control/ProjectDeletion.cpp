#include "control/ProjectDeletion.h"

#include "store/DataUnit.h"
#include "store/ProjectStore.h"

bool DropProject(std::string_view title) {
    if (IsMasterTableTitle(title))
        return false;
    DataUnit([&] { DropLinkTable(title); });
    DataUnit([&] { DropFileTable(title); });
    DataUnit([&] { DeleteMasterRows(title); });
    bool exists = true;
    DataUnit([&] { exists = TitleExists(title); });
    return !exists;
}
