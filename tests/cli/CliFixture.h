// The fixture of the command-line tests: a home of its own for the children, a data
// directory (made here, since --data-dir takes only an existing one) passed with --data-dir,
// and a look into the database the children wrote.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "store/ProjectRecord.h"
#include "support/TempDataDir.h"

class CliTest : public testing::Test {
  protected:
    CliTest() { NewDataDir("data"); }

    std::string Data() const { return m_home.file("data"); }
    // Another data directory in the home, made now.
    std::string NewDataDir(const std::string& name) const;
    std::string Home() const { return m_home.path(); }
    std::string File(const std::string& name) const { return m_home.file(name); }
    std::vector<std::string> WithData(std::vector<std::string> args) const;
    CliResult Cli(const std::vector<std::string>& args) const;

    TempDataDir m_home{false};
};

// Opens the store of a data directory for the lifetime of the object (no child may run).
class StoreView {
  public:
    explicit StoreView(const std::string& dataDirectory);
    ~StoreView();
    StoreView(const StoreView&) = delete;
    StoreView& operator=(const StoreView&) = delete;

    ProjectRecord Project(const std::string& title) const;
    // URL -> Status of a project's link or file table.
    std::map<std::string, std::string> Rows(const std::string& quotedTable, bool links) const;

  private:
    std::unique_ptr<Store> m_store;
};

// Relative path -> size of every regular file under a directory.
std::map<std::string, std::uintmax_t> FilesUnder(const std::string& directory);
