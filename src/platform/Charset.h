// Finding a page's character set and decoding its bytes into UTF-8. Pages arrive in many
// encodings; everything after the fetch (the HTML parser, the page text) works in UTF-8.
#pragma once

#include <string>
#include <string_view>

// The charset parameter of a Content-Type value ("text/html; charset=ISO-8859-1" gives
// "ISO-8859-1"); "" when there is none.
std::string CharsetFromContentType(std::string_view contentType);

// The charset a page declares in its first 1024 bytes with <meta charset="..."> or
// <meta http-equiv="Content-Type" content="...; charset=...">; "" when it declares none.
std::string CharsetFromMeta(std::string_view bytes);

// The charset to decode a page with: a byte-order mark first, then the HTTP header, then
// the page's own declaration; an undeclared page is UTF-8 when its bytes are valid UTF-8,
// else windows-1252.
std::string PageCharset(std::string_view bytes, std::string_view contentType);

// The bytes decoded from charset into UTF-8. An unknown charset is read as UTF-8; bytes
// that do not decode become U+FFFD, so the result is always valid UTF-8.
std::string DecodeToUtf8(std::string_view bytes, std::string_view charset);

// The same text as DecodeToUtf8, without a copy where it can: a UTF-8 page whose bytes are
// valid UTF-8 is its own text (after its byte-order mark). Otherwise the text is decoded into
// storage, which the result then views.
std::string_view DecodedPage(std::string_view bytes, std::string_view charset,
                             std::string& storage);
