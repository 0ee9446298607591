/*
 * Builds the help, version and hint texts from fixed strings. Each text ends with its own newline,
 * so callers print it as it is. The options of the settings sheet are written once and placed in
 * the help of both new and settings, which add their own introduction and closing lines around
 * them. CommandHelp chooses a text by the exact command name, while ProgramHelp covers the program
 * as a whole.
 */
#include "cli/Usage.h"

#include "platform/ProgramVersion.h"

namespace {

// Nothing in this text is derived from the parser, the commands or the exit codes. A change to a
// command, a program option, the 16 KB default or an exit status has to be made here by hand, or
// the help tells scripts something untrue.
constexpr std::string_view kProgramHelp =
    "Usage: fennwick-cli [--data-dir DIR] COMMAND [ARGS]\n"
    "       fennwick-cli --version\n"
    "Harvests web sites into the projects of 1st Fennwick, without a window.\n"
    "\n"
    "Commands:\n"
    "  list                      print the project titles, one per line\n"
    "  new TITLE URL [OPTIONS]   create a project and run it until it is done\n"
    "  run TITLE [--crawlers N]  run a project (it continues where it stopped)\n"
    "  report TITLE FILE         write the download report of a project to FILE\n"
    "  settings TITLE [OPTIONS]  change the stored options of a project\n"
    "  delete TITLE              delete a project and its tables\n"
    "  compact                   compact the database file\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR  use the database in DIR instead of the settings' \"Path\"; DIR\n"
    "                  must exist, except that 'new' makes it inside an existing\n"
    "                  directory (the database is created in it on first use)\n"
    "  --user-agent S  send S as the User-Agent of this run's requests instead of the\n"
    "                  settings' \"UserAgent\"\n"
    "  --proxy URL     send this run's requests through the proxy URL instead of the\n"
    "                  settings' \"Proxy\"\n"
    "  -h, --help      show this help; 'fennwick-cli COMMAND --help' shows a command's\n"
    "  --version       show the version of 1st Fennwick\n"
    "\n"
    "New projects skip files smaller than 16 KB unless --min-kb says otherwise (the\n"
    "default minimum size; 'fennwick-cli new --help' lists the options of a project).\n"
    "\n"
    "While a project runs, its captions and one line per finished file go to standard\n"
    "output when that is not a terminal (else to standard error, with the live\n"
    "progress); messages go to standard error. Ctrl+C or SIGTERM pauses the project;\n"
    "'run TITLE' continues it. When it is done, \"Accomplished!\" and the number of\n"
    "files downloaded and failed follow on standard output. While another program runs\n"
    "a project on the same database, 'settings' and 'delete' change nothing and exit 1.\n"
    "\n"
    "Exit status:\n"
    "  0    done, and nothing failed\n"
    "  1    a check on the data or a data step failed (a title in use, no such\n"
    "       project, a missing --data-dir, a file that cannot be read or written), or\n"
    "       another program runs a project\n"
    "  2    wrong usage: an unknown command or option, or a value an option does not take\n"
    "  3    done, with failures: the start page, another page or a file failed\n"
    "  130  paused by a signal\n";

// Shared by two commands, so the wording has to fit both: a default that holds only for new
// projects says so, as --dir does with "new:". Descriptions start after 26 characters. "--cookies,
// --no-cookies" just fits, with 2 blanks, 23 characters and 1 blank; a longer name such as
// "--pictures, --no-pictures" puts its description on the next line. Lines added by the callers
// keep the same column.
constexpr std::string_view kSheetOptions =
    "  --dir DIR               download directory (new: DATA_DIR/files)\n"
    "  --pictures, --no-pictures\n"
    "                          collect pictures, or not\n"
    "  --picture-filter TEXT   collect only pictures of pages that contain TEXT\n"
    "  --type EXT[:FILTER]     collect files with extension EXT (only on pages that\n"
    "                          contain FILTER); up to five, Type 1 to Type 5 in order\n"
    "  --min-kb N, --max-kb N  smallest and largest file size in KB (0: no limit); a\n"
    "                          new project's minimum is 16 KB unless --min-kb is given\n"
    "  --downloads N           simultaneous downloads, 1 to 200\n"
    "  --depth N               search depth, 0 to 20000\n"
    "  --scope all|site|subfolder\n"
    "                          follow links from all pages, inside the web site, or\n"
    "                          under the start URL's folder\n"
    "  --existing rename|overwrite|resume\n"
    "                          what to do when a local file exists\n"
    "  --restore-dirs, --flat  mirror the source directories, or save flat\n"
    "  --retry-failed, --no-retry-failed\n"
    "                          retry failed files and links on the next run\n"
    "  --user NAME             user name for the site\n"
    "  --password-file FILE    the password for the site: FILE's content\n"
    "  --make-default          make these download options the default for new projects\n"
    "  --responsive-pictures, --no-responsive-pictures\n"
    "                          also collect the pictures of srcset, <picture> sources\n"
    "                          and lazy-loading attributes, or not\n"
    "  --obey-robots, --no-obey-robots\n"
    "                          fetch and obey each site's robots.txt, or not\n"
    "  --host-connections N    at most N connections to one host, 0 to 200 (0: no limit)\n"
    "  --host-delay-ms N       at least N ms between two requests to one host, 0 to\n"
    "                          600000\n"
    "  --cookies, --no-cookies keep the cookies that sites set during a run, or not\n"
    "  --cookies-file FILE     read the cookies of a cookies.txt FILE at a run's start\n";

// Adds --crawlers and --no-run after the shared options, because they concern the run that follows
// creation and are not part of the stored sheet.
std::string NewHelp() {
    // The view is turned into a std::string because the literals on both sides are joined to it
    // with +, which needs a string operand.
    return "Usage: fennwick-cli new TITLE URL [OPTIONS]\n"
           "Creates the project TITLE starting at URL, with the defaults of new projects\n"
           "for everything not given, and runs it in the foreground until it is done\n"
           "(exit status 0 when nothing failed, 3 when a page or a file failed).\n"
           "\n"
           "Options:\n" +
           std::string(kSheetOptions) +
           "  --crawlers N            crawler threads for this run, 1 to 64 (default: the\n"
           "                          settings' \"Crawlers\", else 5)\n"
           "  --no-run                only store the project\n"
           "  -h, --help              show this help\n";
}

// Offers neither --crawlers nor --no-run, since settings starts no run. The introduction explains
// what leaving an option out means here: the stored value stays, whereas new falls back to a
// default.
std::string SettingsHelp() {
    return "Usage: fennwick-cli settings TITLE [OPTIONS]\n"
           "Changes the stored options of the project TITLE; every option that is not\n"
           "given keeps its stored value. --type replaces the stored file types.\n"
           "\n"
           "Options:\n" +
           std::string(kSheetOptions) + "  -h, --help              show this help\n";
}

}  // namespace

std::string ProgramHelp() {
    // The constant is a view of a literal; the caller gets a string of its own.
    return std::string(kProgramHelp);
}

// Compares whole names, so an abbreviation such as "set" finds nothing. The names are those that
// Dispatch in main.cpp handles; a new subcommand needs a branch in both places and a line in the
// program's help.
std::string CommandHelp(std::string_view command) {
    if (command == "list") {
        return "Usage: fennwick-cli list\nPrints the project titles, one per line, in "
               "alphabetical order.\n";
    }
    if (command == "new")
        return NewHelp();
    if (command == "run") {
        // Adjacent literals join into one text, so the output breaks only at \n and not where the
        // source line ends. The --crawlers lines repeat those in NewHelp, and a change of the
        // range or the default belongs in both.
        return "Usage: fennwick-cli run TITLE [--crawlers N]\nRuns the project TITLE in the "
               "foreground until it is done. A paused\nproject continues with its first pending "
               "link and file.\nExits 0 when nothing failed, 3 when a page or a file failed.\n"
               "\n"
               "Options:\n"
               "  --crawlers N            crawler threads for this run, 1 to 64 (default: the\n"
               "                          settings' \"Crawlers\", else 5)\n"
               "  -h, --help              show this help\n";
    }
    if (command == "report") {
        return "Usage: fennwick-cli report TITLE FILE\nWrites the download report of the "
               "project TITLE to FILE (an existing\nFILE is replaced).\n";
    }
    if (command == "settings")
        return SettingsHelp();
    if (command == "delete") {
        return "Usage: fennwick-cli delete TITLE\nDeletes the project TITLE: its master row and "
               "its two tables.\nDownloaded files stay where they are.\n";
    }
    if (command == "compact") {
        return "Usage: fennwick-cli compact\nCompacts the database file.\n";
    }
    // Reached for a name that matched no branch, the empty one included; ShowHelp avoids the
    // latter by using ProgramHelp when no command was given.
    return {};
}

std::string VersionLine() {
    // The version comes from kProgramVersion, so this line needs no edit when that changes.
    return "fennwick-cli (1st Fennwick) " + std::string(kProgramVersion) + "\n";
}

std::string TryHelpLine(std::string_view command) {
    // An empty command means that the error belongs to no subcommand, and the hint names the
    // general help. For "run" the result is "Try 'fennwick-cli run --help' for more information."
    const std::string target = command.empty() ? "fennwick-cli --help"
                                               : "fennwick-cli " + std::string(command) + " --help";
    return "Try '" + target + "' for more information.\n";
}
