// The tests the selection rules apply to a candidate URL, each on its own and free of any
// table or network access.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Url.h"
#include "store/ProjectRecord.h"

// The longest URL that is recorded.
inline constexpr std::size_t kMaxRecordedUrl = 254;

bool FitsLength(std::string_view url);
bool HasApostrophe(std::string_view url);

// An empty filter text always applies; otherwise it must occur in the page text, case included.
bool FilterTextApplies(std::string_view filter, std::string_view pageText);

// True when some filter text is in use, so the page text is needed.
bool UsesFilterText(const ProjectRecord& project);

// True when pictures are wanted and their srcset, <picture> and lazy-loading URLs count too.
bool WantsResponsivePictures(const ProjectRecord& project);

// The extension of a path as a path splitter gives it: the text after the last dot of the
// last segment ('/' or '\\'), without the dot; "" when the segment has no dot. A view into
// path.
std::string_view ExtensionOf(std::string_view path);

// The directory part of a path: everything up to and including its last '/' or '\\'.
std::string DirectoryOf(std::string_view path);

// Which filter texts of the project occur in a page's text, each searched for once per page.
struct PageFilters {
    bool picture = true;              // the picture filter text applies
    std::array<bool, 6> fileTypes{};  // the filter text of file type k + 1 applies
};
PageFilters FindPageFilters(const ProjectRecord& project, std::string_view pageText);

// The file type (1 to 6) whose extension ends pathname and whose filter text applies on the
// page; 0 when none matches.
int MatchingFileType(const ProjectRecord& project, std::string_view pathname,
                     std::string_view pageText);
int MatchingFileType(const ProjectRecord& project, std::string_view pathname,
                     const PageFilters& filters);
// True when some file type in use has the extension that ends pathname, whatever its filter
// text: the anchor is to a wanted file.
bool HasWantedExtension(const ProjectRecord& project, std::string_view pathname);

// Why a wanted file (a picture, a file of a type in use) is not recorded: the texts of the
// report's skipped files.
inline constexpr std::string_view kSkipBelowMinimum = "below the minimum size";
inline constexpr std::string_view kSkipAboveMaximum = "above the maximum size";
inline constexpr std::string_view kSkipFilterText = "filter text not on the page";
inline constexpr std::string_view kSkipOutOfScope = "out of scope";
inline constexpr std::string_view kSkipTooLong = "URL too long";
inline constexpr std::string_view kSkipApostrophe = "apostrophe in URL";

// The link scope of linkScope: every URL; "inside the website": the start URL's host and port;
// "under the sub-folder": the start URL's scheme, host and port, and a path that starts with
// the start URL's folder (its path up to the last slash). A URL that cannot be cracked is out
// of scope 1 and 2.
bool InLinkScope(const ProjectRecord& project, std::string_view url);

// The start URL as the link scope test compares with it, parsed once for many links.
struct LinkScopeOrigin {
    int linkScope = 0;
    std::optional<CrackedUrl> start;  // the start URL (a local path as its file URL)
    std::string folder;               // its path up to and including the last slash
};
LinkScopeOrigin MakeLinkScopeOrigin(const ProjectRecord& project);
// True when the scope takes every URL, so a link needs no parse for it.
bool ScopeTakesAll(const LinkScopeOrigin& origin);
// InLinkScope for a link already parsed.
bool InLinkScope(const LinkScopeOrigin& origin, const ParsedUrl& link);
// InLinkScope for a link in the plain form, read in place.
bool InLinkScope(const LinkScopeOrigin& origin, const PlainUrlParts& link);

// Only URLs that the program can fetch are recorded: http, https and ftp; file URLs only when
// the start URL is itself a local file.
bool IsFetchable(std::string_view url, bool allowFileUrls);
bool IsFetchableScheme(UrlScheme scheme, bool allowFileUrls);
// True when the start URL is a local file (a file URL or a plain path).
bool StartsFromLocalFile(std::string_view startUrl);

// The size verdict: no size known, above the maximum, within the limits (or no limits),
// below the minimum. Only the two outside the limits keep a file from being recorded.
enum SizeVerdict : int {
    SIZE_UNKNOWN = 0,
    SIZE_ABOVE_MAXIMUM = 1,
    SIZE_WITHIN = 2,
    SIZE_BELOW_MINIMUM = 3,
};
bool HasSizeLimits(const ProjectRecord& project);
SizeVerdict JudgeSize(std::optional<std::uint64_t> length, const ProjectRecord& project);
bool IsOutsideLimits(int verdict);
// The skip reason of a verdict outside the limits.
std::string_view SizeSkipReason(int verdict);
