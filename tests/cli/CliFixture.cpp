/*
 * Prepares what the command-line tests hand to the child process and reads back what it left
 * behind. CliTest puts its data directory in front of the arguments and passes them to RunCli.
 * After the child has ended, StoreView opens that directory's store inside the test process, and
 * FilesUnder lists the downloaded files.
 */
#include "CliFixture.h"

#include <cstdlib>
#include <filesystem>

#include "platform/Database.h"
#include "platform/Settings.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"
#include "support/TestStore.h"

namespace {

// The test process reads no settings file of the user either (the password is the default).
const bool kOwnConfig = [] {
    static std::string dir =
        (std::filesystem::temp_directory_path() / "fennwick-cli-config").string();
    // The last argument replaces an inherited value; this runs during static initialisation,
    // before any test.
    return setenv("XDG_CONFIG_HOME", dir.c_str(), 1) == 0;
}();

}  // namespace

std::string CliTest::NewDataDir(const std::string& name) const {
    const std::string path = m_home.file(name);
    std::filesystem::create_directories(path);
    return path;
}

std::vector<std::string> CliTest::WithData(std::vector<std::string> args) const {
    // {"run", "c"} becomes {"--data-dir", Data(), "run", "c"}.
    args.insert(args.begin(), {"--data-dir", Data()});
    return args;
}

CliResult CliTest::Cli(const std::vector<std::string>& args) const {
    return RunCli(WithData(args), Home());
}

StoreView::StoreView(const std::string& dataDirectory) {
    OverrideDataPath(dataDirectory);
    m_store = StartStore();
    if (!m_store)
        throw std::runtime_error("no store");
    // Comes after the null check: a throwing constructor runs no destructor, so nothing would call
    // ForgetTestStore.
    RememberTestStore(m_store.get());
}

StoreView::~StoreView() {
    ForgetTestStore(m_store.get());
}

ProjectRecord StoreView::Project(const std::string& title) const {
    ProjectRecord record;
    // Not fatal: an unknown title fails the test, but the caller still gets the record.
    EXPECT_NE(LoadProjectByTitle(*m_store, record, title), 0) << title;
    return record;
}

std::map<std::string, std::string> StoreView::Rows(const std::string& quotedTable,
                                                   bool links) const {
    std::map<std::string, std::string> rows;
    Statement select(
        m_store->ThisThreadsConnection(),
        std::string("SELECT ") + (links ? "LinkURL" : "FileURL") + ", Status FROM " + quotedTable);
    while (select.Step())
        rows[select.ColumnText(0)] = select.ColumnText(1);
    return rows;
}

std::map<std::string, std::uintmax_t> FilesUnder(const std::string& directory) {
    std::map<std::string, std::uintmax_t> files;
    std::error_code error;
    // A directory that cannot be opened sets error and yields the end iterator, so the map stays
    // empty.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, error)) {
        if (!entry.is_regular_file())
            continue;
        files[std::filesystem::relative(entry.path(), directory).string()] = entry.file_size();
    }
    return files;
}
