// Fitting the live block's lines to the terminal's width: a slot's URL gives way (cut in the
// middle, so the scheme, the host and the file name stay), its status and byte counts never do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct SlotTexts;

// Columns of the terminal that a line leaves free: the cursor's own, and two for the "^C"
// that the terminal echoes when Ctrl+C is pressed, so that no line of the block wraps then.
constexpr int kSpareColumns = 3;

// The columns a text takes (one per character; the texts are UTF-8).
std::size_t Columns(std::string_view text);

// url in at most width columns: as it is when it fits, else its start, "..." and its end,
// the end being the last path segment (the file name) whenever that leaves room for "...".
std::string CutUrl(std::string_view url, int width);

// A running slot's line for a terminal width columns wide: URL, status and progress, the
// progress in a column of progressColumns (the block's widest, so its lines align). The URL
// is cut to fit; on a narrow terminal the status goes first; when even a short URL leaves no
// room beside the progress, the line is longer than the width and wraps.
std::string SlotLine(const SlotTexts& texts, int width, std::size_t progressColumns = 0);

// The terminal rows a line takes on a terminal width columns wide (at least one).
int RowsOf(std::string_view line, int width);
