#include "platform/HtmlTags.h"

#include <algorithm>
#include <array>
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

// An open-addressing hash table over kTags, so that a name is found with one comparison.
constexpr std::uint32_t NameHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

constexpr std::size_t kSlots = 512;  // a power of two, over four times the names

constexpr std::array<std::uint8_t, kSlots> MakeSlots() {
    std::array<std::uint8_t, kSlots> slots{};  // 0: empty, else index + 1 into kTags
    for (std::size_t i = 0; i < kTags.size(); ++i) {
        std::size_t slot = NameHash(kTags[i].first) & (kSlots - 1);
        while (slots[slot] != 0)
            slot = (slot + 1) & (kSlots - 1);
        slots[slot] = static_cast<std::uint8_t>(i + 1);
    }
    return slots;
}

constexpr auto kSlotTable = MakeSlots();
constexpr std::size_t kLongestName = 14;  // "annotation-xml"

enum Group : std::uint8_t {
    kBreaksLine = 1,
    kVoid = 2,
    kEndsFrameset = 4,
    kHead = 8,
    kBreakout = 16,
};

constexpr std::array<std::uint8_t, static_cast<std::size_t>(HtmlTag::Count)> MakeGroups() {
    std::array<std::uint8_t, static_cast<std::size_t>(HtmlTag::Count)> groups{};
    const auto add = [&groups](std::uint8_t group, std::initializer_list<HtmlTag> tags) {
        for (const HtmlTag tag : tags)
            groups[static_cast<std::size_t>(tag)] |= group;
    };
    using T = HtmlTag;
    add(kBreaksLine,
        {T::Address, T::Article, T::Aside, T::Blockquote, T::Br,       T::Caption,    T::Center,
         T::Dd,      T::Div,     T::Dl,    T::Dt,         T::Fieldset, T::Figcaption, T::Figure,
         T::Footer,  T::Form,    T::H1,    T::H2,         T::H3,       T::H4,         T::H5,
         T::H6,      T::Header,  T::Hr,    T::Li,         T::Main,     T::Nav,        T::Ol,
         T::Option,  T::P,       T::Pre,   T::Section,    T::Table,    T::Td,         T::Th,
         T::Title,   T::Tr,      T::Ul});
    add(kVoid, {T::Area, T::Base, T::Basefont, T::Bgsound, T::Br, T::Col, T::Embed, T::Frame, T::Hr,
                T::Image, T::Img, T::Input, T::Keygen, T::Link, T::Meta, T::Param, T::Source,
                T::Track, T::Wbr});
    add(kEndsFrameset,
        {T::Pre,    T::Listing, T::Li,    T::Dd,       T::Dt,    T::Button, T::Applet, T::Marquee,
         T::Object, T::Table,   T::Area,  T::Br,       T::Embed, T::Img,    T::Keygen, T::Wbr,
         T::Hr,     T::Image,   T::Input, T::Textarea, T::Xmp,   T::Iframe, T::Select});
    add(kHead, {T::Html, T::Head, T::Base, T::Basefont, T::Bgsound, T::Link, T::Meta, T::Title,
                T::Noscript, T::Noframes, T::Style, T::Script, T::Template});
    add(kBreakout,
        {T::B,       T::Big,   T::Blockquote, T::Body,   T::Br,     T::Center, T::Code, T::Dd,
         T::Div,     T::Dl,    T::Dt,         T::Em,     T::Embed,  T::H1,     T::H2,   T::H3,
         T::H4,      T::H5,    T::H6,         T::Head,   T::Hr,     T::I,      T::Img,  T::Li,
         T::Listing, T::Menu,  T::Meta,       T::Nobr,   T::Ol,     T::P,      T::Pre,  T::Ruby,
         T::S,       T::Small, T::Span,       T::Strong, T::Strike, T::Sub,    T::Sup,  T::Table,
         T::Tt,      T::U,     T::Ul,         T::Var});
    return groups;
}

constexpr auto kGroups = MakeGroups();

bool InGroup(HtmlTag tag, Group group) {
    return (kGroups[static_cast<std::size_t>(tag)] & group) != 0;
}

}  // namespace

HtmlTag HtmlTagOf(std::string_view lowerName) {
    if (lowerName.size() > kLongestName)
        return HtmlTag::Other;
    for (std::size_t slot = NameHash(lowerName) & (kSlots - 1); kSlotTable[slot] != 0;
         slot = (slot + 1) & (kSlots - 1)) {
        const Entry& entry = kTags[kSlotTable[slot] - 1];
        if (entry.first == lowerName)
            return entry.second;
    }
    return HtmlTag::Other;
}

bool BreaksTextLine(HtmlTag tag) {
    return InGroup(tag, kBreaksLine);
}
bool IsVoidElement(HtmlTag tag) {
    return InGroup(tag, kVoid);
}
bool EndsFramesetChance(HtmlTag tag) {
    return InGroup(tag, kEndsFrameset);
}
bool BelongsToHead(HtmlTag tag) {
    return InGroup(tag, kHead);
}
bool BreaksOutOfForeignContent(HtmlTag tag) {
    return InGroup(tag, kBreakout);
}
