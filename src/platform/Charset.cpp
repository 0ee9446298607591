/*
 * Finds out which encoding a page is in and turns its bytes into UTF-8. PageCharset asks the byte
 * order mark, the Content-Type header and the page's meta tags in that order, and guesses from the
 * bytes if none answers. DecodeToUtf8 maps the label to an iconv name and converts, replacing what
 * cannot be read. DecodedPage avoids the copy when the page is valid UTF-8 already.
 */
#include "platform/Charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/ByteScan.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
// CharsetFromMeta looks no further than this, so a declaration after the first 1024 bytes is not
// seen.
constexpr std::size_t kPrescanBytes = 1024;

// Changes only A to Z, whatever the locale, so labels and tag names compare the same everywhere.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return LowerAscii(c); });
    return lower;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Returns a view into text, which must outlive the result.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Position of needle in haystack, ignoring ASCII case; npos when absent.
std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t from = 0) {
    if (needle.size() > haystack.size())
        return std::string_view::npos;
    // A from beyond the last possible match skips the loop and gives npos, so callers may pass the
    // end of the text.
    for (std::size_t i = from; i + needle.size() <= haystack.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < needle.size() && same; ++j) {
            same = LowerAscii(haystack[i + j]) == LowerAscii(needle[j]);
        }
        if (same)
            return i;
    }
    return std::string_view::npos;
}

// The value after "charset" "=" in text, as browsers extract it from a content attribute.
std::string CharsetParameter(std::string_view text) {
    std::size_t at = 0;
    while ((at = FindNoCase(text, "charset", at)) != std::string_view::npos) {
        std::size_t pos = at + 7;
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        if (pos >= text.size() || text[pos] != '=') {
            // Goes on from the byte that was not '=', which may itself begin the next match: in
            // "charset charset=gbk" the second word is found and gives gbk. pos is at least 7 past
            // the old match, so the search always advances.
            at = pos;
            continue;
        }
        ++pos;
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
            const char quote = text[pos++];
            const std::size_t end = text.find(quote, pos);
            // A quote that is never closed gives no charset at all, rather than the rest of the
            // text.
            if (end == std::string_view::npos)
                return "";
            return std::string(Trim(text.substr(pos, end - pos)));
        }
        std::size_t end = pos;
        // An unquoted value ends at a blank or a semicolon, so "charset=utf-8; x=1" gives utf-8.
        while (end < text.size() && !IsSpace(text[end]) && text[end] != ';')
            ++end;
        return std::string(text.substr(pos, end - pos));
    }
    return "";
}

// Labels that browsers read as another encoding, in iconv's names.
std::string IconvName(std::string_view label) {
    // The label is trimmed and made small, so " Latin1 " finds its alias. A label that is not in
    // the table is returned in small letters for iconv to accept or refuse, and an empty one stays
    // empty.
    const std::string lower = LowerAscii(Trim(label));
    // The targets extend the sets they stand in for: WINDOWS-1252 has printable characters where
    // ISO-8859-1 has the control codes 0x80 to 0x9F, and GBK contains GB2312.
    static const std::pair<std::string_view, std::string_view> kAliases[] = {
        {"iso-8859-1", "WINDOWS-1252"},
        {"iso8859-1", "WINDOWS-1252"},
        {"latin1", "WINDOWS-1252"},
        {"l1", "WINDOWS-1252"},
        {"us-ascii", "WINDOWS-1252"},
        {"ascii", "WINDOWS-1252"},
        {"gb2312", "GBK"},
        {"x-gbk", "GBK"},
        {"x-sjis", "SHIFT_JIS"},
        {"ks_c_5601-1987", "CP949"},
        {"unicode-1-1-utf-8", "UTF-8"},
        {"utf8", "UTF-8"},
    };
    for (const auto& [from, to] : kAliases) {
        if (lower == from)
            return std::string(to);
    }
    return lower;
}

// Owns one conversion to UTF-8. Copying is deleted because two owners would close the same
// descriptor twice; callers must check valid() before using get().
class IconvHandle {
  public:
    explicit IconvHandle(const std::string& from) : m_cd(iconv_open("UTF-8", from.c_str())) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

  private:
    iconv_t m_cd;
};

// Converts everything in rounds of one buffer; iconv itself moves in and inLeft forward. Bad input
// never stops it: each failure consumes one byte, so the loop ends. From UTF-8, the bytes 'a',
// 0xFF, 'b' become a, U+FFFD, b.
std::string Convert(IconvHandle& cd, std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* dest = buffer;
        std::size_t destLeft = sizeof buffer;
        const std::size_t rc = iconv(cd.get(), &in, &inLeft, &dest, &destLeft);
        // Appended before the result is examined, because iconv may have written good characters
        // ahead of the error.
        out.append(buffer, static_cast<std::size_t>(dest - buffer));
        // E2BIG only means that the buffer is full, so the next round continues with an empty one.
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // An invalid or truncated sequence: replace one byte and go on.
        out.append(kReplacement);
        ++in;
        --inLeft;
        // Puts the descriptor back in its initial state, so that a shift state from before the bad
        // byte does not affect what follows.
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// The attributes of one <meta ...> tag starting at pos (just after "<meta"); pos ends after '>'.
struct MetaAttributes {
    std::string charset, httpEquiv, content;
};

// Reads name and value pairs until '>' or the end of text, and leaves pos on that '>', not after
// it. A tag cut off by the end still returns what was read.
MetaAttributes ReadMetaAttributes(std::string_view text, std::size_t& pos) {
    MetaAttributes meta;
    while (pos < text.size() && text[pos] != '>') {
        while (pos < text.size() && (IsSpace(text[pos]) || text[pos] == '/'))
            ++pos;
        const std::size_t nameStart = pos;
        while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != '=' && text[pos] != '>' &&
               text[pos] != '/') {
            ++pos;
        }
        const std::string name = LowerAscii(text.substr(nameStart, pos - nameStart));
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        std::string value;
        if (pos < text.size() && text[pos] == '=') {
            ++pos;
            while (pos < text.size() && IsSpace(text[pos]))
                ++pos;
            if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
                const char quote = text[pos++];
                // Without a closing quote, find gives npos and the value runs to the end of text;
                // the two min calls keep pos in range.
                const std::size_t end = std::min(text.find(quote, pos), text.size());
                value = text.substr(pos, end - pos);
                pos = std::min(end + 1, text.size());
            } else {
                const std::size_t start = pos;
                while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != '>')
                    ++pos;
                value = text.substr(start, pos - start);
            }
        }
        // The first non-empty charset wins, whereas a repeated http-equiv or content replaces the
        // earlier one.
        if (name == "charset" && meta.charset.empty())
            meta.charset = value;
        if (name == "http-equiv")
            meta.httpEquiv = LowerAscii(Trim(value));
        if (name == "content")
            meta.content = value;
        if (name.empty() && pos < text.size() && text[pos] != '>')
            ++pos;  // stray byte
    }
    return meta;
}

// Only these three marks are known; bytes too short to hold one match none and give an empty
// string.
std::string BomCharset(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return "UTF-8";
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return "UTF-16BE";
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return "UTF-16LE";
    return "";
}

// The length of the UTF-8 sequence that starts with lead, 0 for a byte that cannot start one.
std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only code points past
    // U+10FFFF, so both give 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// True when bytes are UTF-8, allowing one sequence cut short at the end (a page cut at its
// size limit). Overlong forms and surrogates are left to the decoder.
bool LooksLikeUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(bytes[i]));
        if (length == 0)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            // The text ends inside a sequence whose bytes were right so far. A final 0xE9
            // therefore passes, while 0xE9 followed by a space fails the next test.
            if (i + k >= bytes.size())
                return true;
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// True when bytes are strictly valid UTF-8 (no overlong forms, surrogates, code points past
// U+10FFFF or cut sequences): exactly the text that iconv passes through unchanged.
bool IsValidUtf8(std::string_view bytes) {
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = begin + bytes.size();
    const unsigned char* p = begin;
    while (p < end) {
        // Jumps over plain ASCII in one step, so the checks below see only bytes from 0x80 up.
        p = begin + byte_scan::SkipAscii(bytes, static_cast<std::size_t>(p - begin));
        if (p == end)
            break;
        const unsigned char lead = *p;
        const std::size_t length = Utf8SequenceLength(lead);
        if (length == 0 || static_cast<std::size_t>(end - p) < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
        }
        // The lead is not ASCII and its length was checked, so a second byte exists.
        const unsigned char second = p[1];
        // The second byte settles the special cases: E0 80 is overlong, ED A0 begins a surrogate,
        // F0 80 is overlong, and F4 90 lies past U+10FFFF.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
            return false;
        p += length;
    }
    return true;
}

}  // namespace

// Only what follows the first semicolon is searched: "text/html; charset=utf-8" gives utf-8, and a
// bare "text/html" gives an empty string.
std::string CharsetFromContentType(std::string_view contentType) {
    const std::size_t semicolon = contentType.find(';');
    if (semicolon == std::string_view::npos)
        return "";
    return CharsetParameter(contentType.substr(semicolon + 1));
}

std::string CharsetFromMeta(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, kPrescanBytes);
    std::size_t pos = 0;
    while (pos < head.size()) {
        pos = std::min(head.find('<', pos), head.size());  // only markup matters here
        if (pos == head.size())
            break;
        // Tags inside comments do not count. A comment that does not end within the scanned part
        // ends the search without a result.
        if (head.substr(pos, 4) == "<!--") {
            const std::size_t end = head.find("-->", pos + 4);
            if (end == std::string_view::npos)
                return "";
            pos = end + 3;
            continue;
        }
        // The byte after the name must be a blank or a slash, so that "<metadata" is not taken for
        // a meta tag.
        if (FindNoCase(head.substr(pos, 5), "<meta") == 0 && pos + 5 < head.size() &&
            (IsSpace(head[pos + 5]) || head[pos + 5] == '/')) {
            pos += 5;
            const MetaAttributes meta = ReadMetaAttributes(head, pos);
            if (!meta.charset.empty())
                return std::string(Trim(meta.charset));
            // The content attribute counts only beside this http-equiv value. If it names no
            // charset, the scan goes on to the next tag.
            if (meta.httpEquiv == "content-type") {
                std::string charset = CharsetParameter(meta.content);
                if (!charset.empty())
                    return charset;
            }
            continue;
        }
        ++pos;
    }
    return "";
}

// The first source that gives a label wins, even if iconv does not know that label; DecodeToUtf8
// deals with that case. The result is never empty.
std::string PageCharset(std::string_view bytes, std::string_view contentType) {
    if (std::string bom = BomCharset(bytes); !bom.empty())
        return bom;
    if (std::string header = CharsetFromContentType(contentType); !header.empty())
        return header;
    std::string declared = CharsetFromMeta(bytes);
    // A page cannot declare a UTF-16 encoding in its own ASCII text; browsers read UTF-8 then.
    if (!declared.empty() && !LowerAscii(declared).starts_with("utf-16"))
        return declared;
    // Undeclared: UTF-8 when the bytes are UTF-8, else the legacy Western code page that old
    // pages without a declaration are written in.
    return LooksLikeUtf8(bytes) ? "UTF-8" : "WINDOWS-1252";
}

std::string DecodeToUtf8(std::string_view bytes, std::string_view charset) {
    std::string name = IconvName(charset);
    if (name.empty())
        name = "UTF-8";
    const std::string bom = BomCharset(bytes);
    // The mark is dropped only when it fits the chosen encoding, since the converter would
    // otherwise turn it into a U+FEFF at the start of the text. With any other encoding its bytes
    // are converted like the rest.
    if (!bom.empty() && LowerAscii(bom) == LowerAscii(name)) {
        bytes.remove_prefix(bom == "UTF-8" ? 3 : 2);
    }
    IconvHandle cd(name);
    // A name that iconv does not know is read as UTF-8, with U+FFFD for the bytes that do not fit.
    // Only if that converter is missing too do the bytes come back unconverted.
    if (!cd.valid()) {
        IconvHandle utf8("UTF-8");
        if (!utf8.valid())
            return std::string(bytes);
        return Convert(utf8, bytes);
    }
    return Convert(cd, bytes);
}

// The result points either into bytes or into storage, so both must outlive it and stay unchanged
// while it is used. storage is written only when a conversion was needed.
std::string_view DecodedPage(std::string_view bytes, std::string_view charset,
                             std::string& storage) {
    const std::string name = IconvName(charset);
    if (name.empty() || LowerAscii(name) == "utf-8") {
        std::string_view text = bytes;
        if (BomCharset(text) == "UTF-8")
            text.remove_prefix(3);
        // Invalid UTF-8 is converted from the original bytes below, which puts U+FFFD in place of
        // the broken parts.
        if (IsValidUtf8(text))
            return text;
    }
    storage = DecodeToUtf8(bytes, charset);
    return storage;
}
