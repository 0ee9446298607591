/*
 * Derives a page's two addresses from its stored URL, adding the project's credentials for loading
 * and stripping them again for resolving references.
 */
#include "crawl/PageAddress.h"

#include <QFileInfo>
#include <QUrl>

#include "platform/Url.h"

std::string LoadUrlFor(std::string_view storedUrl, const ProjectRecord& project) {
    if (project.username.empty() && project.password.empty())
        return std::string(storedUrl);
    if (!SameOrigin(storedUrl, project.startUrl))
        return std::string(storedUrl);
    return InsertCredentials(storedUrl, project.username, project.password);
}

std::string WithoutUserInfo(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return std::string(url);
    const std::size_t start = scheme + 3;
    const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
    const std::size_t at = url.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos)
        return std::string(url);
    return std::string(url.substr(0, start)) + std::string(url.substr(start + at + 1));
}

std::string WalkBaseFor(std::string_view storedUrl, std::string_view finalUrl) {
    const std::string address = WithoutUserInfo(finalUrl.empty() ? storedUrl : finalUrl);
    const UrlScheme scheme = SchemeOf(address);
    if (scheme != SCHEME_INVALID && scheme != SCHEME_UNKNOWN)
        return address;
    // An address with an unlisted scheme stays as it is; only what has no "://" is taken for a
    // local path, made absolute against the working directory.
    if (address.find("://") != std::string::npos)
        return address;
    const QString path = QFileInfo(QString::fromStdString(address)).absoluteFilePath();
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
}
