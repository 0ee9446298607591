/*
 * Decides whether a URL found on a page is wanted, by its length, filter text, extension, link
 * scope, scheme and size. The functions keep no state between calls. Work that many links share is
 * done once and passed in: FindPageFilters searches a page's text for one page, and
 * MakeLinkScopeOrigin parses the start URL for a whole set of links. The overloads that take the
 * project directly build these values for a single call.
 */
#include "crawl/CandidateChecks.h"

#include "crawl/PageAddress.h"

#include "platform/Url.h"

bool FitsLength(std::string_view url) {
    return url.size() <= kMaxRecordedUrl;
}

bool HasApostrophe(std::string_view url) {
    return url.find('\'') != std::string_view::npos;
}

bool FilterTextApplies(std::string_view filter, std::string_view pageText) {
    return filter.empty() || pageText.find(filter) != std::string_view::npos;
}

bool UsesFilterText(const ProjectRecord& project) {
    if (project.pictureFilter != 0 && !project.pictureFilterText.empty())
        return true;
    for (std::size_t k = 0; k < project.fileTypes.size(); ++k) {
        // A text left on a disabled type does not count, so it cannot make the page text needed.
        if (project.fileTypes[k].enabled != 0 && !project.fileTypes[k].filterText.empty())
            return true;
    }
    return false;
}

bool WantsResponsivePictures(const ProjectRecord& project) {
    return project.pictureFilter != 0 && project.responsivePictures != 0;
}

std::string_view ExtensionOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The dot is sought only after the last separator, so "/v1.2/readme" gives "" and
    // "/a/x.tar.gz" gives "gz". A name ending in a dot also gives "".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return name.substr(dot + 1);
}

std::string DirectoryOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string_view::npos)
        return "";
    // Keeping the slash matters to the sub-folder scope: "/a/b.html" gives "/a/", which
    // "/ab/c.html" does not start with.
    return std::string(path.substr(0, slash + 1));
}

PageFilters FindPageFilters(const ProjectRecord& project, std::string_view pageText) {
    PageFilters filters;
    filters.picture = FilterTextApplies(project.pictureFilterText, pageText);
    for (std::size_t k = 0; k < project.fileTypes.size(); ++k) {
        const FileType& type = project.fileTypes[k];
        filters.fileTypes[k] = type.enabled != 0 && FilterTextApplies(type.filterText, pageText);
    }
    return filters;
}

namespace {

bool InUse(const FileType& type) {
    // An empty extension has to be ruled out here, because ExtensionOf returns "" for a name
    // without a dot and the two would compare equal.
    return type.enabled != 0 && !type.extension.empty();
}

}  // namespace

int MatchingFileType(const ProjectRecord& project, std::string_view pathname,
                     const PageFilters& filters) {
    const std::string_view extension = ExtensionOf(pathname);
    for (std::size_t k = 0; k < project.fileTypes.size(); ++k) {
        if (!InUse(project.fileTypes[k]) || !filters.fileTypes[k])
            continue;
        // The comparison is exact, so case counts. When two types share an extension, the first
        // whose filter applies wins; adding 1 keeps 0 free for no match.
        if (extension == project.fileTypes[k].extension)
            return static_cast<int>(k) + 1;
    }
    return 0;
}

int MatchingFileType(const ProjectRecord& project, std::string_view pathname,
                     std::string_view pageText) {
    return MatchingFileType(project, pathname, FindPageFilters(project, pageText));
}

bool HasWantedExtension(const ProjectRecord& project, std::string_view pathname) {
    const std::string_view extension = ExtensionOf(pathname);
    for (const FileType& type : project.fileTypes) {
        if (InUse(type) && extension == type.extension)
            return true;
    }
    return false;
}

LinkScopeOrigin MakeLinkScopeOrigin(const ProjectRecord& project) {
    LinkScopeOrigin origin;
    origin.linkScope = project.linkScope;
    // The start URL stays unparsed here, which is harmless because the scope tests ask
    // ScopeTakesAll before they read it.
    if (ScopeTakesAll(origin))
        return origin;
    // A start given as a local path is compared as its file URL.
    const ParsedUrl start = ParseUrl(WalkBaseFor(project.startUrl, ""));
    origin.start = start.cracked;
    origin.folder = DirectoryOf(start.pathName);
    return origin;
}

bool ScopeTakesAll(const LinkScopeOrigin& origin) {
    // Any value other than these two scopes, an unexpected one included, takes every URL.
    return origin.linkScope != SCAN_SITE && origin.linkScope != SCAN_SUBFOLDER;
}

namespace {

// The scope test on a link's parts, however they were read.
bool InScope(const LinkScopeOrigin& origin, std::string_view scheme, std::string_view host,
             int port, std::string_view pathName) {
    if (ScopeTakesAll(origin))
        return true;
    // With a start URL that could not be cracked there is nothing to compare with, so a limited
    // scope takes no link.
    if (!origin.start)
        return false;
    if (host != origin.start->host || port != origin.start->port)
        return false;
    // The scheme is not compared for the site scope; a link with another scheme passes as long as
    // its host and port are equal.
    if (origin.linkScope == SCAN_SITE)
        return true;
    // The folder is compared on the paths alone, so neither a query nor a folder of the
    // same name further down the site can bring a link in.
    return scheme == origin.start->scheme && pathName.starts_with(origin.folder);
}

}  // namespace

bool InLinkScope(const LinkScopeOrigin& origin, const ParsedUrl& link) {
    if (ScopeTakesAll(origin))
        return true;
    if (!link.cracked)
        return false;
    return InScope(origin, link.cracked->scheme, link.cracked->host, link.cracked->port,
                   link.pathName);
}

bool InLinkScope(const LinkScopeOrigin& origin, const PlainUrlParts& link) {
    return InScope(origin, link.schemeName, link.host, link.port, link.pathName);
}

bool InLinkScope(const ProjectRecord& project, std::string_view url) {
    const LinkScopeOrigin origin = MakeLinkScopeOrigin(project);
    if (ScopeTakesAll(origin))
        return true;
    // The plain form is tried first to spare a full parse; a URL it cannot represent goes through
    // ParseUrl.
    if (const std::optional<PlainUrlParts> plain = PlainPartsOf(url))
        return InLinkScope(origin, *plain);
    return InLinkScope(origin, ParseUrl(url));
}

bool IsFetchable(std::string_view url, bool allowFileUrls) {
    return IsFetchableScheme(SchemeOf(url), allowFileUrls);
}

bool IsFetchableScheme(UrlScheme scheme, bool allowFileUrls) {
    switch (scheme) {
        case SCHEME_HTTP:
        case SCHEME_HTTPS:
        case SCHEME_FTP:
            return true;
        case SCHEME_FILE:
            return allowFileUrls;
        default:
            return false;
    }
}

bool StartsFromLocalFile(std::string_view startUrl) {
    switch (SchemeOf(startUrl)) {
        case SCHEME_FILE:
            return true;
        case SCHEME_INVALID:
        case SCHEME_UNKNOWN:
            // Without a recognised scheme, a text counts as a local path unless it contains "://";
            // an empty start URL is not local.
            return !startUrl.empty() && startUrl.find("://") == std::string_view::npos;
        default:
            return false;
    }
}

bool HasSizeLimits(const ProjectRecord& project) {
    return project.maximumKb != 0 || project.minimumKb != 0;
}

SizeVerdict JudgeSize(std::optional<std::uint64_t> length, const ProjectRecord& project) {
    // Tested before the length, so without limits an unknown size is within them rather than
    // unknown.
    if (!HasSizeLimits(project))
        return SIZE_WITHIN;
    if (!length)
        return SIZE_UNKNOWN;
    // The limits are read as unsigned numbers, as the size is.
    const std::uint64_t maximum = static_cast<std::uint32_t>(project.maximumKb) * 1024ULL;
    // The 64-bit factor widens the product, which would no longer fit 32 bits from 4194304 KB on.
    const std::uint64_t minimum = static_cast<std::uint32_t>(project.minimumKb) * 1024ULL;
    // A limit of 0 is off, and both bounds are inclusive: with a maximum of 100, 102400 bytes is
    // within and 102401 is above.
    if (project.maximumKb != 0 && *length > maximum)
        return SIZE_ABOVE_MAXIMUM;
    if (project.minimumKb != 0 && *length < minimum)
        return SIZE_BELOW_MINIMUM;
    return SIZE_WITHIN;
}

bool IsOutsideLimits(int verdict) {
    return verdict == SIZE_ABOVE_MAXIMUM || verdict == SIZE_BELOW_MINIMUM;
}

std::string_view SizeSkipReason(int verdict) {
    // Every verdict but below the minimum gets the maximum's text, so ask IsOutsideLimits first.
    return verdict == SIZE_BELOW_MINIMUM ? kSkipBelowMinimum : kSkipAboveMaximum;
}
