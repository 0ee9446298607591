// Which version of a resource a local file was started from: the validator (a strong ETag,
// else Last-Modified, else a weak ETag) and the total length of the answer that started it from
// byte 0. It travels with the file itself (LocalFile's origin attribute), so a later attempt or run
// continues the file only from the same version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct FileOrigin {
    std::string validator;               // "" when the server gave none
    std::optional<std::uint64_t> total;  // nullopt when the server gave no length
    std::string source;                  // SourceKey of the file row's URL; "" when unknown

    bool operator==(const FileOrigin&) const = default;

    // "total\nvalidator", then "\nsource" when there is one; total empty when unknown.
    std::string Encode() const;
    // Nullopt for a text that Encode cannot have written.
    static std::optional<FileOrigin> Decode(std::string_view text);
};

// The source of a file row's URL as its local file's origin names it: a hash, so that the
// attribute does not show where the file came from.
std::string SourceKey(std::string_view url);

// Whether a local file started from remembered may be continued with the answer now in
// hand. Nothing remembered (a file system without the attribute, a file of an older run)
// does not stop a resume: the ranged answer's Content-Range is still checked.
bool MayContinue(const std::optional<FileOrigin>& remembered, const FileOrigin& current);
