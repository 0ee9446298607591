#include "cli/LineFit.h"

#include <algorithm>

#include "run/SlotTable.h"

namespace {

constexpr std::string_view kEllipsis = "...";
constexpr std::size_t kStatusColumns = 11;  // "downloading"
constexpr std::size_t kMinUrlColumns = 10;
constexpr std::size_t kGap = 2;

bool StartsCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// The first `columns` characters of text.
std::string_view Head(std::string_view text, std::size_t columns) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (StartsCharacter(text[i]) && seen++ == columns)
            return text.substr(0, i);
    }
    return text;
}

// The last `columns` characters of text.
std::string_view Tail(std::string_view text, std::size_t columns) {
    std::size_t seen = 0;
    for (std::size_t i = text.size(); i > 0; --i) {
        if (StartsCharacter(text[i - 1]) && ++seen == columns)
            return text.substr(i - 1);
    }
    return text;
}

// The file name with the slash before it, or empty when the URL has no path.
std::string_view FileNamePart(std::string_view url) {
    const std::size_t scheme = url.find("://");
    const std::size_t pathFrom = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t slash = url.rfind('/');
    if (slash == std::string_view::npos || slash < pathFrom)
        return {};
    return url.substr(slash);
}

std::string Padded(std::string text, std::size_t columns) {
    const std::size_t used = Columns(text);
    if (used < columns)
        text.append(columns - used, ' ');
    return text;
}

}  // namespace

std::size_t Columns(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), StartsCharacter));
}

std::string CutUrl(std::string_view url, int width) {
    const std::size_t columns = static_cast<std::size_t>(std::max(width, 0));
    if (Columns(url) <= columns)
        return std::string(url);
    if (columns <= kEllipsis.size())
        return std::string(columns, '.');
    const std::size_t room = columns - kEllipsis.size();
    const std::size_t name = Columns(FileNamePart(url));
    std::size_t keepTail = room;  // a name too long to stand whole keeps its end (the extension)
    if (name == 0) {
        keepTail = room / 2;  // no path: both ends of the host
    } else if (name < room) {
        keepTail = name;  // the whole "/name", beside as much of the start as fits
    }
    return std::string(Head(url, room - keepTail)) + std::string(kEllipsis) +
           std::string(Tail(url, keepTail));
}

std::string SlotLine(const SlotTexts& texts, int width, std::size_t progressColumns) {
    std::string_view progress = texts.progress;
    while (!progress.empty() && progress.back() == ' ')
        progress.remove_suffix(1);
    progressColumns = std::max(progressColumns, Columns(progress));
    const std::size_t usable = static_cast<std::size_t>(std::max(width - kSpareColumns, 0));
    // A longer status (a wait for a busy server) takes the columns it needs.
    const std::size_t statusColumns = std::max(kStatusColumns, Columns(texts.status));
    const std::size_t withStatus = kGap + statusColumns + kGap + progressColumns;
    if (usable >= withStatus + kMinUrlColumns) {
        const std::size_t urlColumns = usable - withStatus;
        return Padded(CutUrl(texts.url, static_cast<int>(urlColumns)), urlColumns) +
               std::string(kGap, ' ') + Padded(texts.status, statusColumns) +
               std::string(kGap, ' ') + std::string(progress);
    }
    // Every slot of the block is downloading: its status is the first to go.
    const std::size_t withoutStatus = kGap + progressColumns;
    const std::size_t urlColumns =
        std::max(kMinUrlColumns, usable > withoutStatus ? usable - withoutStatus : 0);
    return Padded(CutUrl(texts.url, static_cast<int>(urlColumns)), urlColumns) +
           std::string(kGap, ' ') + std::string(progress);
}

int RowsOf(std::string_view line, int width) {
    const std::size_t columns = Columns(line);
    if (width <= 0 || columns == 0)
        return 1;
    return static_cast<int>((columns + static_cast<std::size_t>(width) - 1) /
                            static_cast<std::size_t>(width));
}
