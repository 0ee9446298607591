#include "store/StoreStartup.h"

#include <optional>

#include "platform/Settings.h"
#include "store/Connection.h"
#include "store/DataUnit.h"
#include "store/DatabaseMaintenance.h"
#include "store/RunState.h"
#include "store/Schema.h"

namespace {

std::string g_dataDirectory;

}  // namespace

StoreStart StartStore() {
    const std::optional<std::string> path = ReadDataPath();
    if (!path)
        return StoreStart::MissingPath;
    g_dataDirectory = *path;
    g_bStop = 0;

    const int check = CheckDatabase(g_dataDirectory);
    if (check == DATABASE_CREATED)
        CompactNewDatabase(g_dataDirectory);

    DataUnit([&] {
        OpenConnection(g_dataDirectory);
        if (check == DATABASE_CREATED)
            CreateSchema(*g_pConnection);
    });
    return StoreStart::Ready;
}

const std::string& DataDirectory() {
    return g_dataDirectory;
}

std::string MissingPathMessage() {
    return "the settings file \"" + SettingsFileName() +
           "\" has no value \"Path\" in its group [Settings] (the data directory)";
}

void StopStore() {
    CloseConnection();
}
