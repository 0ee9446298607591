// The HTML tag names that change what the page walk reports, as numbers, with the groups the
// HTML5 tree builder sorts them into. Every other name is HtmlTag::Other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

enum class HtmlTag : std::uint8_t {
    Other,
    A,
    Address,
    AnnotationXml,
    Applet,
    Area,
    Article,
    Aside,
    B,
    Base,
    Basefont,
    Bgsound,
    Big,
    Blockquote,
    Body,
    Br,
    Button,
    Caption,
    Center,
    Code,
    Col,
    Colgroup,
    Dd,
    Desc,
    Div,
    Dl,
    Dt,
    Em,
    Embed,
    Fieldset,
    Figcaption,
    Figure,
    Font,
    Footer,
    ForeignObject,
    Form,
    Frame,
    Frameset,
    H1,
    H2,
    H3,
    H4,
    H5,
    H6,
    Head,
    Header,
    Hr,
    Html,
    I,
    Iframe,
    Image,
    Img,
    Input,
    Keygen,
    Li,
    Link,
    Listing,
    Main,
    Malignmark,
    Marquee,
    Math,
    Menu,
    Meta,
    Mglyph,
    Mi,
    Mn,
    Mo,
    Ms,
    Mtext,
    Nav,
    Nobr,
    Noembed,
    Noframes,
    Noscript,
    Object,
    Ol,
    Optgroup,
    Option,
    P,
    Param,
    Plaintext,
    Pre,
    Ruby,
    S,
    Script,
    Section,
    Select,
    Small,
    Source,
    Span,
    Strike,
    Strong,
    Style,
    Sub,
    Sup,
    Svg,
    Table,
    Tbody,
    Td,
    Template,
    Textarea,
    Tfoot,
    Th,
    Thead,
    Title,
    Tr,
    Track,
    Tt,
    U,
    Ul,
    Var,
    Wbr,
    Xmp,
    Count
};

// A set of tags, one bit each.
class HtmlTagSet {
  public:
    constexpr HtmlTagSet() = default;
    constexpr HtmlTagSet(std::initializer_list<HtmlTag> tags) {
        for (const HtmlTag tag : tags)
            m_bits[Index(tag) / 64] |= std::uint64_t{1} << (Index(tag) % 64);
    }
    static constexpr HtmlTagSet All() {
        HtmlTagSet all;
        all.m_bits = {~std::uint64_t{0}, ~std::uint64_t{0}};
        return all;
    }
    constexpr bool Has(HtmlTag tag) const {
        return ((m_bits[Index(tag) / 64] >> (Index(tag) % 64)) & 1) != 0;
    }

  private:
    static constexpr std::size_t Index(HtmlTag tag) { return static_cast<std::size_t>(tag); }
    static_assert(static_cast<std::size_t>(HtmlTag::Count) <= 128);
    std::array<std::uint64_t, 2> m_bits{};
};

// The number of a lower-case tag name.
HtmlTag HtmlTagOf(std::string_view lowerName);

// The number of the lower-case tag name text.substr(at, size), read with one load when text
// goes on for 16 bytes from at (the same result as HtmlTagOf).
HtmlTag HtmlTagAt(std::string_view text, std::size_t at, std::size_t size);

// The groups below are asked of every tag, so they are tables the compiler can inline.
namespace html_tag_groups {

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

inline constexpr auto kGroups = MakeGroups();

constexpr bool InGroup(HtmlTag tag, Group group) {
    return (kGroups[static_cast<std::size_t>(tag)] & group) != 0;
}

}  // namespace html_tag_groups

// Elements whose start and end break the page text's line (block boxes, as innerText sees them).
constexpr bool BreaksTextLine(HtmlTag tag) {
    return html_tag_groups::InGroup(tag, html_tag_groups::kBreaksLine);
}
// Elements that never have an end tag of their own (void elements).
constexpr bool IsVoidElement(HtmlTag tag) {
    return html_tag_groups::InGroup(tag, html_tag_groups::kVoid);
}
// Start tags after which a later <frameset> is no longer honoured.
constexpr bool EndsFramesetChance(HtmlTag tag) {
    return html_tag_groups::InGroup(tag, html_tag_groups::kEndsFrameset);
}
// Start tags that the head's rules take, so that they do not begin the body.
constexpr bool BelongsToHead(HtmlTag tag) {
    return html_tag_groups::InGroup(tag, html_tag_groups::kHead);
}
// HTML start tags that end svg or math content.
constexpr bool BreaksOutOfForeignContent(HtmlTag tag) {
    return html_tag_groups::InGroup(tag, html_tag_groups::kBreakout);
}
