// URL cracking and resolution over QUrl, with the clean-ups a browser applies to what it
// reads in a page: surrounding blanks and controls dropped, tabs and line breaks removed,
// backslashes read as slashes in the address of the well-known schemes, dot segments
// removed, host and scheme in lower case, the default port left out. A URL already in the
// plain form (platform/PlainUrl.h) is cracked by string work alone, with the same result.
#include "platform/Url.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/PlainUrl.h"

namespace {

struct KnownScheme {
    std::string_view name;
    UrlScheme number;
    int defaultPort;
    bool special;  // parsed with the browser's special rules (backslashes, host required)
};

constexpr std::array<KnownScheme, 10> kSchemes{{
    {"ftp", SCHEME_FTP, 21, true},
    {"gopher", SCHEME_GOPHER, 70, false},
    {"http", SCHEME_HTTP, 80, true},
    {"https", SCHEME_HTTPS, 443, true},
    {"file", SCHEME_FILE, 0, true},
    {"news", SCHEME_NEWS, 119, false},
    {"mailto", SCHEME_MAILTO, 0, false},
    {"socks", SCHEME_SOCKS, 1080, false},
    {"ws", SCHEME_UNKNOWN, 80, true},
    {"wss", SCHEME_UNKNOWN, 443, true},
}};

const KnownScheme* FindScheme(std::string_view name) {
    auto it = std::find_if(kSchemes.begin(), kSchemes.end(),
                           [&](const KnownScheme& s) { return s.name == name; });
    return it == kSchemes.end() ? nullptr : &*it;
}

bool NeedsHost(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ftp";
}

std::string LowerAscii(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The scheme of text (lower case) when it starts with one, else "".
std::string LeadingScheme(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return {};
    }
    for (char c : text.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            return {};
        }
    }
    return LowerAscii(text.substr(0, colon));
}

// Drops surrounding blanks and control characters and removes tabs and line breaks.
std::string CleanReference(std::string_view text) {
    auto blank = [](unsigned char c) { return c <= 0x20; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != '\t' && c != '\n' && c != '\r') {
            result += c;
        }
    }
    return result;
}

// Backslashes before the query or fragment become slashes.
void SlashBackslashes(std::string& text) {
    const std::size_t end = std::min(text.find('?'), text.find('#'));
    std::replace(text.begin(),
                 text.begin() + static_cast<std::ptrdiff_t>(std::min(end, text.size())), '\\', '/');
}

// A reference as the browser reads it; specialBase says whether the page's own scheme is one
// of the special ones, for references without a scheme.
std::string PrepareReference(std::string_view reference, bool specialBase) {
    std::string text = CleanReference(reference);
    const std::string scheme = LeadingScheme(text);
    const KnownScheme* known = scheme.empty() ? nullptr : FindScheme(scheme);
    if (scheme.empty() ? specialBase : (known != nullptr && known->special)) {
        SlashBackslashes(text);
    }
    return text;
}

QUrl Parse(const std::string& text) {
    return QUrl(QString::fromStdString(text), QUrl::TolerantMode);
}

// Removes dot segments and a default port; false when the URL is not acceptable.
bool Canonicalise(QUrl& url) {
    if (!url.isValid() || url.scheme().isEmpty()) {
        return false;
    }
    url = url.adjusted(QUrl::NormalizePathSegments);
    const std::string scheme = url.scheme().toStdString();
    const KnownScheme* known = FindScheme(scheme);
    if (known != nullptr && url.port() == known->defaultPort) {
        url.setPort(-1);
    }
    if (NeedsHost(scheme) && url.host().isEmpty()) {
        return false;
    }
    if (known != nullptr && known->special && url.path().isEmpty() && !url.host().isEmpty()) {
        url.setPath(QStringLiteral("/"));
    }
    return url.isValid();
}

std::string Text(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::optional<QUrl> ParseAbsolute(std::string_view text) {
    QUrl url = Parse(PrepareReference(text, false));
    if (!Canonicalise(url)) {
        return std::nullopt;
    }
    return url;
}

std::string HostText(const QUrl& url) {
    std::string host = url.host(QUrl::FullyEncoded).toStdString();
    if (host.find(':') != std::string::npos) {
        host = "[" + host + "]";  // an IPv6 literal, written as in the URL
    }
    return host;
}

}  // namespace

namespace {

std::optional<CrackedUrl> CrackParsed(const QUrl& parsed) {
    CrackedUrl cracked;
    cracked.scheme = parsed.scheme().toStdString();
    if (cracked.scheme != "file" && parsed.host().isEmpty()) {
        return std::nullopt;  // mailto:, javascript: and the like name no server
    }
    cracked.host = HostText(parsed);
    cracked.object = parsed.path(QUrl::FullyEncoded).toStdString();
    if (cracked.object.empty()) {
        cracked.object = "/";
    }
    if (parsed.hasQuery()) {
        cracked.object += "?" + parsed.query(QUrl::FullyEncoded).toStdString();
    }
    const KnownScheme* known = FindScheme(cracked.scheme);
    cracked.port = parsed.port(known != nullptr ? known->defaultPort : 0);
    return cracked;
}

UrlScheme SchemeOfParsed(const QUrl& parsed) {
    const KnownScheme* known = FindScheme(parsed.scheme().toStdString());
    return known != nullptr ? known->number : SCHEME_UNKNOWN;
}

std::string PathNameOfParsed(const QUrl& parsed) {
    std::string path = parsed.path(QUrl::FullyEncoded).toStdString();
    return path.empty() && !parsed.host().isEmpty() ? "/" : path;
}

// A plain URL cracked by string work: what the full parse gives for it, without QUrl.
ParsedUrl ParsePlain(const plain_url::PlainUrl& plain) {
    ParsedUrl parsed;
    parsed.scheme = plain.origin.scheme == "https" ? SCHEME_HTTPS : SCHEME_HTTP;
    CrackedUrl& cracked = parsed.cracked.emplace();
    cracked.scheme = plain.origin.scheme;
    cracked.host = plain.origin.host;
    cracked.object.reserve(plain.path.size() + plain.query.size());
    cracked.object.append(plain.path).append(plain.query);
    cracked.port = plain.origin.port;
    parsed.pathName = plain.path;
    return parsed;
}

}  // namespace

ParsedUrl ParseUrlFully(std::string_view url) {
    ParsedUrl result;
    std::optional<QUrl> parsed = ParseAbsolute(url);
    if (!parsed) {
        return result;
    }
    result.scheme = SchemeOfParsed(*parsed);
    result.cracked = CrackParsed(*parsed);
    result.pathName = PathNameOfParsed(*parsed);
    return result;
}

std::optional<CrackedUrl> CrackUrl(std::string_view url) {
    if (const std::optional<plain_url::PlainUrl> plain = plain_url::SplitPlainUrl(url)) {
        return std::move(ParsePlain(*plain).cracked);
    }
    std::optional<QUrl> parsed = ParseAbsolute(url);
    if (!parsed) {
        return std::nullopt;
    }
    return CrackParsed(*parsed);
}

UrlScheme SchemeOf(std::string_view url) {
    if (const std::optional<plain_url::PlainUrl> plain = plain_url::SplitPlainUrl(url)) {
        return plain->origin.scheme == "https" ? SCHEME_HTTPS : SCHEME_HTTP;
    }
    std::optional<QUrl> parsed = ParseAbsolute(url);
    if (!parsed) {
        return SCHEME_INVALID;
    }
    return SchemeOfParsed(*parsed);
}

std::optional<PlainUrlParts> PlainPartsOf(std::string_view url) {
    const std::optional<plain_url::PlainUrl> plain = plain_url::SplitPlainUrl(url);
    if (!plain) {
        return std::nullopt;
    }
    return PlainUrlParts{plain->origin.scheme == "https" ? SCHEME_HTTPS : SCHEME_HTTP,
                         plain->origin.scheme, plain->origin.host, plain->origin.port, plain->path};
}

std::string HostKeyOf(std::string_view url) {
    if (const std::optional<plain_url::PlainUrl> plain = plain_url::SplitPlainUrl(url)) {
        return std::string(plain->origin.host) + ":" + std::to_string(plain->origin.port);
    }
    const std::optional<CrackedUrl> cracked = CrackUrl(url);
    if (!cracked || cracked->host.empty()) {
        return std::string();
    }
    return cracked->host + ":" + std::to_string(cracked->port);
}

ParsedUrl ParseUrl(std::string_view url) {
    if (const std::optional<plain_url::PlainUrl> plain = plain_url::SplitPlainUrl(url)) {
        return ParsePlain(*plain);
    }
    return ParseUrlFully(url);
}

std::optional<std::string> ResolveUrl(std::string_view base, std::string_view reference) {
    std::optional<QUrl> baseUrl = ParseAbsolute(base);
    const std::string baseScheme = baseUrl ? baseUrl->scheme().toStdString() : "";
    const KnownScheme* known = FindScheme(baseScheme);
    const bool specialBase = known != nullptr && known->special;
    std::string text = PrepareReference(reference, specialBase);
    // "http:page.htm" on an http page is relative to the page, as in browsers.
    if (specialBase && LeadingScheme(text) == baseScheme &&
        text.compare(baseScheme.size() + 1, 1, "/") != 0) {
        text.erase(0, baseScheme.size() + 1);
    }
    QUrl relative = Parse(text);
    if (!text.empty() && !relative.isValid()) {
        return std::nullopt;
    }
    if (!baseUrl && relative.isRelative()) {
        return std::nullopt;
    }
    QUrl resolved = baseUrl ? baseUrl->resolved(relative) : relative;
    if (!Canonicalise(resolved)) {
        return std::nullopt;
    }
    return Text(resolved);
}

std::string StripFragment(std::string_view url) {
    return std::string(url.substr(0, url.find('#')));
}

std::string UrlPathName(std::string_view url) {
    if (const std::optional<plain_url::PlainUrl> plain = plain_url::SplitPlainUrl(url)) {
        return std::string(plain->path);
    }
    std::optional<QUrl> parsed = ParseAbsolute(url);
    if (!parsed) {
        return {};
    }
    return PathNameOfParsed(*parsed);
}

namespace {

bool NeedsEscapeInRequest(unsigned char c) {
    constexpr std::string_view kUnsafe = "\"<>`{|}^";
    return c <= 0x20 || c >= 0x7F || kUnsafe.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string RequestUrl(std::string_view url) {
    const std::size_t scheme = url.find("://");
    const std::size_t authority = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t path = std::min(url.find_first_of("/?#", authority), url.size());
    std::string request(url.substr(0, path));
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char ch : url.substr(path)) {
        const auto c = static_cast<unsigned char>(ch);
        if (NeedsEscapeInRequest(c)) {
            request += '%';
            request += kHex[c >> 4];
            request += kHex[c & 0xF];
        } else {
            request += ch;
        }
    }
    return request;
}

namespace {

// A user name or password as the user-information part of a URL holds it: every byte but
// letters, digits and "-._~" percent-encoded, so that "@", ":", "/" or "#" in a password
// cannot end the authority early and send the request to another host.
std::string EscapeUserInfo(std::string_view text) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            escaped += ch;
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0xF];
        }
    }
    return escaped;
}

}  // namespace

std::string CredentialsText(std::string_view user, std::string_view password) {
    if (user.empty() && password.empty()) {
        return {};
    }
    return EscapeUserInfo(user) + ":" + EscapeUserInfo(password) + "@";
}

std::string InsertCredentials(std::string_view url, std::string_view user,
                              std::string_view password) {
    const std::string credentials = CredentialsText(user, password);
    std::optional<CrackedUrl> cracked = CrackUrl(url);
    std::string text(url);
    if (credentials.empty() || !cracked || cracked->host.empty() ||
        text.find(credentials) != std::string::npos) {
        return text;
    }
    // The host is looked for after the "//" of the authority, so that a host like "h" is
    // not found inside "http"; a host written in another case in the text is found too.
    const std::size_t authority = text.find("//");
    const std::size_t from = authority == std::string::npos ? 0 : authority + 2;
    std::size_t at = text.find(cracked->host, from);
    if (at == std::string::npos) {
        at = LowerAscii(text).find(cracked->host, from);
    }
    if (at == std::string::npos) {
        at = from;
    }
    text.insert(at, credentials);
    return text;
}

bool SameOrigin(const CrackedUrl& url, const CrackedUrl& other) {
    return url.scheme == other.scheme && url.host == other.host && url.port == other.port;
}

bool SameOrigin(std::string_view url, std::string_view other) {
    const std::optional<CrackedUrl> first = CrackUrl(url);
    const std::optional<CrackedUrl> second = CrackUrl(other);
    return first && second && SameOrigin(*first, *second);
}
