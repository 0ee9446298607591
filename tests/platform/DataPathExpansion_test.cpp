// The settings' "Path" names each user's own directory: "~", $HOME and $XDG_DATA_HOME are
// expanded there, and nowhere else.
#include <gtest/gtest.h>

#include <QSettings>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/DataPathExpansion.h"
#include "platform/Settings.h"

namespace {

namespace fs = std::filesystem;

// Sets one environment variable (nullptr: unsets it) for the lifetime of the object.
class ScopedVariable {
  public:
    // The old value is copied into a string because setenv and unsetenv may invalidate the pointer
    // getenv returned. The name is kept as a bare pointer and must outlive the object, as the
    // literals here do.
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        // An empty m_old means the variable was unset before, which differs from set to an empty
        // text; each state is restored as it was.
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly while the original is still meant
    // to be in force.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

struct ExpansionCase {
    const char* value;
    const char* dataHome;  // XDG_DATA_HOME; nullptr: unset
    const char* expanded;
};

// GoogleTest finds this by argument lookup and prints it for a failing case. A null dataHome is
// replaced by a word, since streaming a null char pointer is undefined.
void PrintTo(const ExpansionCase& c, std::ostream* out) {
    *out << c.value << " (XDG_DATA_HOME " << (c.dataHome ? c.dataHome : "unset") << ")";
}

class DataPathExpansion : public testing::TestWithParam<ExpansionCase> {};

TEST_P(DataPathExpansion, ReplacesOnlyTheUsersDirectories) {
    // Both variables are fixed so that the result does not depend on who runs the test.
    const ScopedVariable home("HOME", "/home/u");
    const ScopedVariable dataHome("XDG_DATA_HOME", GetParam().dataHome);
    EXPECT_EQ(ExpandDataPath(GetParam().value), GetParam().expanded);
}

// A variable's name is taken whole, so "$HOMES" is not $HOME followed by "S", and "~" counts only
// at the start and before a slash or the end. An unset or empty XDG_DATA_HOME gives
// $HOME/.local/share.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataPathExpansion,
    testing::Values(
        ExpansionCase{"/srv/qj", nullptr, "/srv/qj"}, ExpansionCase{"~", nullptr, "/home/u"},
        ExpansionCase{"~/qj", nullptr, "/home/u/qj"},
        ExpansionCase{"~other/qj", nullptr, "~other/qj"},
        ExpansionCase{"/a/~/b", nullptr, "/a/~/b"},
        ExpansionCase{"$HOME/qj", nullptr, "/home/u/qj"},
        ExpansionCase{"${HOME}/qj", nullptr, "/home/u/qj"},
        ExpansionCase{"$HOME$HOME", nullptr, "/home/u/home/u"},
        ExpansionCase{"$HOMES/qj", nullptr, "$HOMES/qj"},
        ExpansionCase{"${HOME/qj", nullptr, "${HOME/qj"},
        ExpansionCase{"$USER/qj", nullptr, "$USER/qj"},
        ExpansionCase{"/srv/price$", nullptr, "/srv/price$"},
        ExpansionCase{"$XDG_DATA_HOME/qjfennwick", "/xdg/data", "/xdg/data/qjfennwick"},
        ExpansionCase{"${XDG_DATA_HOME}/qjfennwick", "/xdg/data", "/xdg/data/qjfennwick"},
        ExpansionCase{"$XDG_DATA_HOME/qjfennwick", nullptr, "/home/u/.local/share/qjfennwick"},
        ExpansionCase{"$XDG_DATA_HOME/qjfennwick", "", "/home/u/.local/share/qjfennwick"}));

TEST(DataPathExpansion, WithoutHomeTheAccountsDirectoryStandsForIt) {
    // The account's directory differs between machines, so only the ends of the result are
    // checked: "/qj" is kept and "~" is gone.
    const ScopedVariable home("HOME", nullptr);
    const std::string expanded = ExpandDataPath("~/qj");
    EXPECT_TRUE(expanded.ends_with("/qj")) << expanded;
    EXPECT_FALSE(expanded.starts_with("~")) << expanded;
}

// The expansion applies to the settings file's "Path" only: neither the other keys nor the
// command line's --data-dir are touched.
TEST(DataPathExpansion, AppliesToTheSettingsPathOnly) {
    const ScopedVariable home("HOME", "/home/u");
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path root =
        fs::temp_directory_path() / ("fennwick-expansion-" + std::to_string(::getpid()));
    fs::create_directories(root / "QJ fennwick");
    {
        std::ofstream out(root / "QJ fennwick" / "QJ fennwick.conf");
        out << "; a comment line\n[Settings]\nPath=~/qj\nDatabasePassword=$HOME\n";
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(root.string()));
    EXPECT_EQ(ReadDataPath(), std::optional<std::string>("/home/u/qj"));
    // With HOME set to "/home/u", an expanded password would read "/home/u"; the text must come
    // back as written.
    EXPECT_EQ(DatabasePassword(), "$HOME");
    // The override wins over the file's "Path" and keeps its "~", although HOME is set.
    OverrideDataPath("~/given");
    EXPECT_EQ(ReadDataPath(), std::optional<std::string>("~/given"));
    // The override outlasts the calls that read it, so it is cleared before other tests in this
    // process read the path.
    ClearDataPathOverride();
    fs::remove_all(root);
}

}  // namespace
