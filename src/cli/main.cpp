// fennwick-cli: the command-line front-end of 1st Fennwick, for scripts and for machines
// without a display. It works on the same settings file and database as the desktop
// program, through the same project control.
#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/AbsoluteDirectory.h"
#include "cli/CommandLine.h"
#include "cli/ExitCodes.h"
#include "cli/ForegroundRun.h"
#include "cli/SheetOptions.h"
#include "cli/Subcommands.h"
#include "cli/TerminalFrontEnd.h"
#include "cli/Usage.h"
#include "control/Workspace.h"
#include "platform/HeapSettings.h"
#include "platform/Network.h"
#include "platform/RequestIdentity.h"
#include "platform/Settings.h"
#include "store/DataUnit.h"
#include "store/ProjectStore.h"
#include "store/StoreStartup.h"

namespace {

int ShowUsageError(const UsageError& error) {
    std::fprintf(stderr, "fennwick-cli: %s\n%s", error.message.c_str(),
                 TryHelpLine(error.command).c_str());
    return EXIT_USAGE;
}

int ShowHelp(const Invocation& invocation) {
    const std::string text =
        invocation.command.empty() ? ProgramHelp() : CommandHelp(invocation.command);
    std::fputs(text.c_str(), stdout);
    return EXIT_DONE;
}

// --data-dir stands in for "Path". The directory must exist: a mistyped one would otherwise
// become a new, empty database. Only `new`, which puts a project into it at once, makes a
// missing one, and only inside a directory that exists (owner-only, as the database is).
bool UseDataDirectory(const std::string& directory, bool makeMissing) {
    const std::string absolute = AbsoluteDirectory(directory);
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(absolute, error);
    if (status.type() == std::filesystem::file_type::none) {  // it cannot be looked at
        PrintError("--data-dir: " + absolute + ": " + error.message());
        return false;
    }
    if (!std::filesystem::exists(status) && makeMissing) {
        constexpr mode_t kOwnerOnly = 0700;
        if (::mkdir(absolute.c_str(), kOwnerOnly) != 0 && errno != ENOENT && errno != EEXIST) {
            PrintError("--data-dir: " + absolute + ": " + std::strerror(errno));
            return false;
        }
        status = std::filesystem::status(absolute, error);
    }
    if (!std::filesystem::exists(status)) {
        PrintError("--data-dir: the directory " + absolute + " does not exist");
        return false;
    }
    if (!std::filesystem::is_directory(status)) {
        PrintError("--data-dir: " + absolute + " is not a directory");
        return false;
    }
    OverrideDataPath(absolute);
    return true;
}

bool StoreIsReadable(const Workspace& workspace) {
    return DataUnit([&workspace] { MasterRowCount(workspace.db()); });
}

int Dispatch(const Invocation& invocation, Workspace& workspace, TerminalFrontEnd& frontEnd) {
    const std::string& command = invocation.command;
    if (command == "list")
        return ListCommand(workspace);
    if (command == "new")
        return NewCommand(invocation, workspace, frontEnd);
    if (command == "run")
        return RunCommand(invocation, workspace, frontEnd);
    if (command == "report")
        return ReportCommand(invocation, workspace);
    if (command == "settings")
        return SettingsCommand(invocation, workspace);
    if (command == "delete")
        return DeleteCommand(invocation, workspace);
    return CompactCommand(workspace);
}

// Every input error has its own message; this is the last line of defence, so that nothing
// that slips through ends the program with an abort instead of a message and status 1.
int DispatchGuarded(const Invocation& invocation, Workspace& workspace,
                    TerminalFrontEnd& frontEnd) {
    try {
        return Dispatch(invocation, workspace, frontEnd);
    } catch (const std::exception& error) {
        PrintError(std::string("unexpected failure: ") + error.what());
        return EXIT_FAILED;
    }
}

int RunWithStore(const Invocation& invocation) {
    InitNetwork();
    RequestIdentity identity = ReadRequestIdentity();
    if (invocation.userAgent)
        identity.userAgent = *invocation.userAgent;
    if (invocation.proxy)
        identity.proxy = *invocation.proxy;
    UseRequestIdentity(std::move(identity));
    Workspace workspace;
    workspace.crawlerCount =
        invocation.crawlers ? *invocation.crawlers : ReadCrawlerCount(DEFAULT_CRAWLERS);
    // The live block needs a terminal; the run's log goes to standard output unless that is
    // one too, where the block's lines and the log's share standard error.
    std::FILE* const log = isatty(STDOUT_FILENO) != 0 ? stderr : stdout;
    TerminalFrontEnd frontEnd(isatty(STDERR_FILENO) != 0, log, workspace.status(),
                              workspace.slots());
    workspace.SetFrontEnd(&frontEnd);
    int status = EXIT_FAILED;
    std::unique_ptr<Store> store = StartStore();
    workspace.SetStore(store.get());
    if (!store) {
        PrintError(MissingPathMessage());
    } else if (!StoreIsReadable(workspace)) {
        PrintError("the database " + DatabasePath(workspace.dataDirectory()) + " cannot be opened");
    } else {
        status = DispatchGuarded(invocation, workspace, frontEnd);
        workspace.StopNow();  // no thread of a run outlives the store
    }
    workspace.SetStore(nullptr);
    store.reset();
    workspace.SetFrontEnd(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    ConfigureHeapForManyThreads();
    // Under a file-size limit (ulimit -f) a write past it fails with EFBIG, which a download
    // takes as a failed attempt and a run as a database that cannot be written, instead of
    // killing the program.
    signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = ParseCommandLine(args);
    if (const auto* error = std::get_if<UsageError>(&parsed))
        return ShowUsageError(*error);
    const Invocation& invocation = std::get<Invocation>(parsed);
    if (invocation.help)
        return ShowHelp(invocation);
    if (invocation.version) {
        std::fputs(VersionLine().c_str(), stdout);
        return EXIT_DONE;
    }
    if (invocation.dataDir && !UseDataDirectory(*invocation.dataDir, invocation.command == "new"))
        return EXIT_FAILED;
    return RunWithStore(invocation);
}
