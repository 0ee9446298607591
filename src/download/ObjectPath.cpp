/*
 * Cuts URLs and object paths into pieces by plain text search, without touching the file system.
 */
#include "download/ObjectPath.h"

#include <algorithm>

#include "platform/Url.h"

ObjectPathParts SplitObjectPath(std::string_view objectPath) {
    std::string path(objectPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    ObjectPathParts parts;
    parts.directory = path.substr(0, nameStart);
    const std::size_t dot = path.rfind('.');
    // A dot before nameStart belongs to a directory: "a.b/c" gives the name "c" and no extension,
    // while "a/b.tar.gz" gives "b.tar" and ".gz".
    const std::size_t extStart = (dot == std::string::npos || dot < nameStart) ? path.size() : dot;
    parts.name = path.substr(nameStart, extStart - nameStart);
    parts.extension = path.substr(extStart);
    return parts;
}

std::optional<std::string> SplitFileUrl(std::string_view url) {
    const auto cracked = CrackUrl(url);
    // A local file (a project that starts from one) has no host but a path to mirror.
    if (!cracked || (cracked->host.empty() && cracked->scheme != "file"))
        return std::nullopt;
    return cracked->object;
}

std::string TypeText(std::string_view extension) {
    // The cut comes before the dot is removed, so an extension with its dot yields at most 19
    // characters.
    std::string_view type = extension.substr(0, 20);
    if (!type.empty() && type.front() == '.')
        type.remove_prefix(1);
    return std::string(type);
}
