// The one URL module: cracking, canonicalising and resolving URLs the way browsers do.
// Every part of the program that looks inside a URL goes through these functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Scheme numbers as the crawl and the page load use them.
enum UrlScheme : int {
    SCHEME_INVALID = -1,
    SCHEME_UNKNOWN = 0,
    SCHEME_FTP = 1,
    SCHEME_GOPHER = 2,
    SCHEME_HTTP = 3,
    SCHEME_HTTPS = 4,
    SCHEME_FILE = 5,
    SCHEME_NEWS = 6,
    SCHEME_MAILTO = 7,
    SCHEME_SOCKS = 8,
};

struct CrackedUrl {
    std::string scheme;  // lower case, without ':'
    std::string host;    // as the parser returns it (lower case for http/https/ftp)
    std::string object;  // the object path: path plus "?query", never the fragment; "/" at least
    int port = 0;
};

// Canonicalises (browser mode) and cracks a URL into scheme, host, object path and port.
// Fails for a malformed URL and for a URL without a host (file URLs have an empty host).
std::optional<CrackedUrl> CrackUrl(std::string_view url);

// The scheme number of a URL; SCHEME_INVALID when it cannot be cracked at all.
UrlScheme SchemeOf(std::string_view url);

// What SchemeOf, CrackUrl and UrlPathName give for one URL, from a single parse.
struct ParsedUrl {
    UrlScheme scheme = SCHEME_INVALID;
    std::optional<CrackedUrl> cracked;
    std::string pathName;
};
ParsedUrl ParseUrl(std::string_view url);
// What ParseUrl gives, always from the full parser (QUrl): the reference that the plain way
// must equal byte for byte.
ParsedUrl ParseUrlFully(std::string_view url);

// The parts of a URL in the form the URL module writes for the common case (http or https, a
// plain host and path; see ResolveUrl), as views into the URL itself: what ParseUrl gives for
// it, without a copy.
struct PlainUrlParts {
    UrlScheme scheme = SCHEME_INVALID;
    std::string_view schemeName;  // "http" or "https"
    std::string_view host;
    int port = 0;
    std::string_view pathName;  // the path without query and fragment
};
// nullopt for any URL not in that form; ParseUrl reads those.
std::optional<PlainUrlParts> PlainPartsOf(std::string_view url);

// The server a URL is sent to, as "host:port" (the port always written, the scheme's default
// when the URL names none), so http and https of one name are two servers; "" when the URL
// has no host.
std::string HostKeyOf(std::string_view url);

// Resolves a reference (href, src) against a base URL as a browser does; nullopt when the
// result is not a valid URL.
std::optional<std::string> ResolveUrl(std::string_view base, std::string_view reference);

// The URL without its fragment ("#..."), unchanged when it has none.
std::string StripFragment(std::string_view url);

// The path of a URL without query and fragment (an anchor's "pathname"); "" when unparsable.
std::string UrlPathName(std::string_view url);

// The URL as it is sent in a request: after the scheme and authority, every byte that may not
// appear in a URL (controls, space, non-ASCII, and " < > ` { | } ^) is percent-encoded, so a
// URL typed with blanks or letters beyond ASCII still loads. Escapes already present stay.
std::string RequestUrl(std::string_view url);

// user ":" password "@", or "" when both are empty; both are percent-encoded except for
// letters, digits and "-._~".
std::string CredentialsText(std::string_view user, std::string_view password);

// Inserts the credentials text just before the first occurrence of the URL's host in its text,
// unless the URL already contains it or both are empty. Returns the URL unchanged when it
// cannot be cracked.
std::string InsertCredentials(std::string_view url, std::string_view user,
                              std::string_view password);

// True when both URLs crack and have the same origin: the same scheme, host and port, a
// default port (http 80, https 443, ftp 21) counting as written out. Credentials go only to
// URLs of the start URL's origin.
bool SameOrigin(std::string_view url, std::string_view other);
bool SameOrigin(const CrackedUrl& url, const CrackedUrl& other);
