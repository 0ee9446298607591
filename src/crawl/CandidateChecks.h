// The tests the selection rules apply to a candidate URL, each on its own and free of any
// table or network access.
#pragma once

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

// The extension of a path as a path splitter gives it: the text after the last dot of the
// last segment ('/' or '\\'), without the dot; "" when the segment has no dot. A view into
// path.
std::string_view ExtensionOf(std::string_view path);

// The directory part of a path: everything up to and including its last '/' or '\\'.
std::string DirectoryOf(std::string_view path);

// The file type (1 to 6) whose extension ends pathname and whose filter text applies on the
// page; 0 when none matches.
int MatchingFileType(const ProjectRecord& project, std::string_view pathname,
                     std::string_view pageText);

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

// The size verdict: 0 no size known, 1 outside the limits, 2 within them (or no limits).
enum SizeVerdict : int { SIZE_UNKNOWN = 0, SIZE_OUTSIDE = 1, SIZE_WITHIN = 2 };
bool HasSizeLimits(const ProjectRecord& project);
SizeVerdict JudgeSize(std::optional<std::uint64_t> length, const ProjectRecord& project);
