#include "platform/HtmlTags.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace {

using Entry = std::pair<std::string_view, HtmlTag>;

// Sorted by name.
constexpr std::array kTags = std::to_array<Entry>({
    {"a", HtmlTag::A},
    {"address", HtmlTag::Address},
    {"annotation-xml", HtmlTag::AnnotationXml},
    {"applet", HtmlTag::Applet},
    {"area", HtmlTag::Area},
    {"article", HtmlTag::Article},
    {"aside", HtmlTag::Aside},
    {"b", HtmlTag::B},
    {"base", HtmlTag::Base},
    {"basefont", HtmlTag::Basefont},
    {"bgsound", HtmlTag::Bgsound},
    {"big", HtmlTag::Big},
    {"blockquote", HtmlTag::Blockquote},
    {"body", HtmlTag::Body},
    {"br", HtmlTag::Br},
    {"button", HtmlTag::Button},
    {"caption", HtmlTag::Caption},
    {"center", HtmlTag::Center},
    {"code", HtmlTag::Code},
    {"col", HtmlTag::Col},
    {"colgroup", HtmlTag::Colgroup},
    {"dd", HtmlTag::Dd},
    {"desc", HtmlTag::Desc},
    {"div", HtmlTag::Div},
    {"dl", HtmlTag::Dl},
    {"dt", HtmlTag::Dt},
    {"em", HtmlTag::Em},
    {"embed", HtmlTag::Embed},
    {"fieldset", HtmlTag::Fieldset},
    {"figcaption", HtmlTag::Figcaption},
    {"figure", HtmlTag::Figure},
    {"font", HtmlTag::Font},
    {"footer", HtmlTag::Footer},
    {"foreignobject", HtmlTag::ForeignObject},
    {"form", HtmlTag::Form},
    {"frame", HtmlTag::Frame},
    {"frameset", HtmlTag::Frameset},
    {"h1", HtmlTag::H1},
    {"h2", HtmlTag::H2},
    {"h3", HtmlTag::H3},
    {"h4", HtmlTag::H4},
    {"h5", HtmlTag::H5},
    {"h6", HtmlTag::H6},
    {"head", HtmlTag::Head},
    {"header", HtmlTag::Header},
    {"hr", HtmlTag::Hr},
    {"html", HtmlTag::Html},
    {"i", HtmlTag::I},
    {"iframe", HtmlTag::Iframe},
    {"image", HtmlTag::Image},
    {"img", HtmlTag::Img},
    {"input", HtmlTag::Input},
    {"keygen", HtmlTag::Keygen},
    {"li", HtmlTag::Li},
    {"link", HtmlTag::Link},
    {"listing", HtmlTag::Listing},
    {"main", HtmlTag::Main},
    {"malignmark", HtmlTag::Malignmark},
    {"marquee", HtmlTag::Marquee},
    {"math", HtmlTag::Math},
    {"menu", HtmlTag::Menu},
    {"meta", HtmlTag::Meta},
    {"mglyph", HtmlTag::Mglyph},
    {"mi", HtmlTag::Mi},
    {"mn", HtmlTag::Mn},
    {"mo", HtmlTag::Mo},
    {"ms", HtmlTag::Ms},
    {"mtext", HtmlTag::Mtext},
    {"nav", HtmlTag::Nav},
    {"nobr", HtmlTag::Nobr},
    {"noembed", HtmlTag::Noembed},
    {"noframes", HtmlTag::Noframes},
    {"noscript", HtmlTag::Noscript},
    {"object", HtmlTag::Object},
    {"ol", HtmlTag::Ol},
    {"optgroup", HtmlTag::Optgroup},
    {"option", HtmlTag::Option},
    {"p", HtmlTag::P},
    {"param", HtmlTag::Param},
    {"plaintext", HtmlTag::Plaintext},
    {"pre", HtmlTag::Pre},
    {"ruby", HtmlTag::Ruby},
    {"s", HtmlTag::S},
    {"script", HtmlTag::Script},
    {"section", HtmlTag::Section},
    {"select", HtmlTag::Select},
    {"small", HtmlTag::Small},
    {"source", HtmlTag::Source},
    {"span", HtmlTag::Span},
    {"strike", HtmlTag::Strike},
    {"strong", HtmlTag::Strong},
    {"style", HtmlTag::Style},
    {"sub", HtmlTag::Sub},
    {"sup", HtmlTag::Sup},
    {"svg", HtmlTag::Svg},
    {"table", HtmlTag::Table},
    {"tbody", HtmlTag::Tbody},
    {"td", HtmlTag::Td},
    {"template", HtmlTag::Template},
    {"textarea", HtmlTag::Textarea},
    {"tfoot", HtmlTag::Tfoot},
    {"th", HtmlTag::Th},
    {"thead", HtmlTag::Thead},
    {"title", HtmlTag::Title},
    {"tr", HtmlTag::Tr},
    {"track", HtmlTag::Track},
    {"tt", HtmlTag::Tt},
    {"u", HtmlTag::U},
    {"ul", HtmlTag::Ul},
    {"var", HtmlTag::Var},
    {"wbr", HtmlTag::Wbr},
    {"xmp", HtmlTag::Xmp},
});

static_assert(kTags.size() + 1 == static_cast<std::size_t>(HtmlTag::Count));
static_assert(std::is_sorted(kTags.begin(), kTags.end(),
                             [](const Entry& a, const Entry& b) { return a.first < b.first; }));

// A name of up to 15 bytes as two words, zero-padded, with its length in the last byte, so that
// a name is compared with two word comparisons and hashed without a loop over its bytes.
struct PaddedName {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const PaddedName&) const = default;
};

constexpr PaddedName Pad(std::string_view name) {
    PaddedName padded;
    for (std::size_t i = 0; i < name.size(); ++i) {
        std::uint64_t& word = i < 8 ? padded.low : padded.high;
        word |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (i % 8));
    }
    padded.high |= std::uint64_t{name.size()} << 56;
    return padded;
}

constexpr std::size_t kSlotBits = 9;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;  // over four times the names

// One multiplication: the slot is on the path of every tag the page has.
constexpr std::size_t SlotOf(const PaddedName& name) {
    return static_cast<std::size_t>(((name.low ^ (name.high << 3)) * 0x9E3779B97F4A7C15ull) >>
                                    (64 - kSlotBits));
}

// An open-addressing hash table over kTags, so that a name is found with about one comparison.
// The slots hold small numbers into a dense array of the names, so that the whole table (some
// 3 KB) stays in the first-level cache beside the page being read.
struct KnownName {
    PaddedName name;
    HtmlTag tag;
};

struct SlotTable {
    std::array<std::uint8_t, kSlots> slots{};  // 0: empty, else an index + 1 into names
    std::array<KnownName, kTags.size()> names{};
};

constexpr SlotTable MakeSlots() {
    SlotTable table;
    for (std::size_t i = 0; i < kTags.size(); ++i) {
        table.names[i] = {Pad(kTags[i].first), kTags[i].second};
        std::size_t slot = SlotOf(table.names[i].name);
        while (table.slots[slot] != 0)
            slot = (slot + 1) & (kSlots - 1);
        table.slots[slot] = static_cast<std::uint8_t>(i + 1);
    }
    return table;
}

constexpr auto kSlotTable = MakeSlots();

// How far the farthest name lies from its own slot; the hash keeps every probe short.
constexpr std::size_t LongestProbe() {
    std::size_t longest = 0;
    for (const KnownName& known : kSlotTable.names) {
        std::size_t slot = SlotOf(known.name);
        std::size_t probe = 0;
        while (kSlotTable.names[kSlotTable.slots[slot] - 1].tag != known.tag) {
            slot = (slot + 1) & (kSlots - 1);
            ++probe;
        }
        longest = std::max(longest, probe);
    }
    return longest;
}
static_assert(LongestProbe() <= 2);
constexpr std::size_t kLongestName = 14;  // "annotation-xml"
static_assert(kLongestName < 16);

// For each name length, the bits of the two words that hold the name.
constexpr std::array<PaddedName, kLongestName + 1> MakeNameMasks() {
    std::array<PaddedName, kLongestName + 1> masks{};
    for (std::size_t size = 0; size <= kLongestName; ++size) {
        for (std::size_t i = 0; i < size; ++i)
            (i < 8 ? masks[size].low : masks[size].high) |= std::uint64_t{0xFF} << (8 * (i % 8));
    }
    return masks;
}

constexpr auto kNameMasks = MakeNameMasks();

// Inlined into both lookups: a call would cost about as much as the lookup itself.
[[gnu::always_inline]] inline HtmlTag TagOfPadded(const PaddedName& name) {
    for (std::size_t slot = SlotOf(name); kSlotTable.slots[slot] != 0;
         slot = (slot + 1) & (kSlots - 1)) {
        const KnownName& known = kSlotTable.names[kSlotTable.slots[slot] - 1];
        if (known.name == name)
            return known.tag;
    }
    return HtmlTag::Other;
}

}  // namespace

HtmlTag HtmlTagOf(std::string_view lowerName) {
    if (lowerName.empty() || lowerName.size() > kLongestName)
        return HtmlTag::Other;
    return TagOfPadded(Pad(lowerName));
}

HtmlTag HtmlTagAt(std::string_view text, std::size_t at, std::size_t size) {
    if (size == 0 || size > kLongestName)
        return HtmlTag::Other;
    if (std::endian::native != std::endian::little || text.size() - at < sizeof(PaddedName))
        return HtmlTagOf(text.substr(at, size));
    // One load of 16 bytes, the bytes past the name masked off: the same words as Pad gives.
    PaddedName name;
    std::memcpy(&name, text.data() + at, sizeof name);
    const PaddedName& mask = kNameMasks[size];
    name.low &= mask.low;
    name.high = (name.high & mask.high) | std::uint64_t{size} << 56;
    return TagOfPadded(name);
}
