// The image candidates of a srcset attribute, read as a browser reads them: URLs may hold
// commas, candidates are separated by commas after their descriptors, and a candidate whose
// descriptors are malformed (w and x together, a zero width, an h without a w, an unknown
// descriptor) is dropped.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

struct SrcsetCandidate {
    std::string_view url;           // views the attribute value
    double width = 0;               // the w descriptor; 0 when absent (never 0 when given)
    std::optional<double> density;  // the x descriptor; absent: the candidate is 1x

    bool operator==(const SrcsetCandidate&) const = default;
};

// Every well-formed candidate of the value, in the order written.
std::vector<SrcsetCandidate> SrcsetCandidates(std::string_view value);

// The URL of the biggest candidate: the largest width when any candidate has one, else the
// largest density (a candidate without descriptors counts as 1x); the first of equals. Views
// the value; empty when no candidate is well formed.
std::optional<std::string_view> BestSrcsetUrl(std::string_view value);
