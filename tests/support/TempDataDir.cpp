/*
 * Creates a uniquely named directory under the system's temporary path, points the data path
 * override at it and keeps store and workspace in step. Starting goes store first, then workspace;
 * stopping runs the other way round, so the workspace is never left with a store that has been
 * destroyed.
 */
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "control/Workspace.h"
#include "platform/Settings.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"
#include "support/TestStore.h"

TempDataDir::TempDataDir(bool start) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "fennwick-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs the string's own writable
    // buffer.
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = made;
    OverrideDataPath(m_path);
    if (start && !StartStore())
        throw std::runtime_error("store did not start");
}

bool TempDataDir::StartStore() {
    // Ends a store still running, so a second call restarts on the same directory.
    StopStore();
    m_store = ::StartStore();
    m_workspace.SetStore(m_store.get());
    if (m_store)
        RememberTestStore(m_store.get());
    return m_store != nullptr;
}

void TempDataDir::StopStore() {
    m_workspace.SetStore(nullptr);
    ForgetTestStore(m_store.get());
    m_store.reset();
}

TempDataDir::~TempDataDir() {
    m_workspace.StopNow();  // no thread of a run outlives the store
    StopStore();
    ClearDataPathOverride();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

ProjectRecord& TempDataDir::CreateTestProject(const std::string& title, const std::string& startUrl,
                                              const std::string& downloadDirectory) {
    ProjectRecord record = ReadMasterRowByID(TestDb(), kDefaultsRowID);
    record.title = title;
    record.startUrl = startUrl;
    record.downloadDirectory = downloadDirectory;
    CreateProjectTables(TestDb(), title, startUrl);
    AppendMasterRow(TestDb(), record);
    m_workspace.currentProject = record;
    return m_workspace.currentProject;
}
