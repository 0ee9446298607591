#include "download/FileOrigin.h"

#include <charconv>

std::string FileOrigin::Encode() const {
    return (total ? std::to_string(*total) : std::string()) + "\n" + validator;
}

std::optional<FileOrigin> FileOrigin::Decode(std::string_view text) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos)
        return std::nullopt;
    FileOrigin origin;
    origin.validator = std::string(text.substr(newline + 1));
    const std::string_view number = text.substr(0, newline);
    if (number.empty())
        return origin;
    std::uint64_t total = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), total);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    origin.total = total;
    return origin;
}

bool MayContinue(const std::optional<FileOrigin>& remembered, const FileOrigin& current) {
    return !remembered || *remembered == current;
}
