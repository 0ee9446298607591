// The checks of the desktop sheet that look beyond the typed text: whether the crawl can load
// the start URL and whether the downloads can be written to the download directory.
#include <unistd.h>

#include <QString>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "control/SheetState.h"
#include "platform/Url.h"

namespace {

namespace fs = std::filesystem;

bool IsNetworkScheme(UrlScheme scheme) {
    return scheme == SCHEME_HTTP || scheme == SCHEME_HTTPS || scheme == SCHEME_FTP;
}

// The page load reads a file: URL's path, and takes anything else as a path as it stands.
bool IsExistingLocalFile(std::string_view url) {
    const std::string text(url);
    fs::path path = text;
    if (SchemeOf(url) == SCHEME_FILE)
        path = QUrl(QString::fromStdString(text)).toLocalFile().toStdString();
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

// The directory that holds path or would hold it once created: path itself when it exists,
// otherwise its nearest existing parent.
fs::path NearestExisting(const fs::path& path) {
    std::error_code error;
    fs::path at = fs::absolute(path, error);
    if (error)
        at = path;
    while (!fs::exists(at, error) && at.has_relative_path())
        at = at.parent_path();
    return at;
}

// errno's reason why files cannot be made in directory, 0 when they can.
int WhyUnwritable(const fs::path& directory) {
    std::error_code error;
    if (!fs::is_directory(directory, error))
        return ENOTDIR;
    if (::access(directory.c_str(), W_OK | X_OK) != 0)
        return errno != 0 ? errno : EACCES;
    return 0;
}

}  // namespace

std::optional<SheetFailure> CheckStartUrl(std::string_view url) {
    if (url.find_first_not_of(' ') == std::string_view::npos)
        return SheetFailure{"Start URL should not be empty!", SheetField::StartUrl, 0};
    if (IsNetworkScheme(SchemeOf(url))) {
        const std::optional<CrackedUrl> cracked = CrackUrl(url);
        if (cracked && !cracked->host.empty())
            return std::nullopt;
    } else if (IsExistingLocalFile(url)) {
        return std::nullopt;
    }
    return SheetFailure{
        "Start URL should begin with http://, https:// or ftp://, or name an existing local file!",
        SheetField::StartUrl, 0};
}

std::optional<SheetFailure> CheckDownloadDirectory(const std::string& path) {
    errno = 0;
    const int reason = WhyUnwritable(NearestExisting(path));
    if (reason == 0)
        return std::nullopt;
    return SheetFailure{
        "The download directory \"" + path + "\" cannot be used: " + std::strerror(reason) + ".",
        SheetField::DestinationPath, 0};
}
