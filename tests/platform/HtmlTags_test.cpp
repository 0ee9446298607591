// Tag names are looked up as padded words: the lookup must tell every known name from its
// prefixes, its extensions and names that differ only past their end, and the one-load lookup
// of a name inside a page must give what the lookup of the name alone gives.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/HtmlTags.h"

namespace {

const std::vector<std::string> kKnownNames = {"a",        "address",  "annotation-xml",
                                              "b",        "base",     "br",
                                              "caption",  "div",      "foreignobject",
                                              "frameset", "h1",       "h6",
                                              "html",     "iframe",   "image",
                                              "img",      "mglyph",   "mtext",
                                              "noframes", "p",        "plaintext",
                                              "script",   "select",   "span",
                                              "svg",      "table",    "td",
                                              "template", "textarea", "tr",
                                              "xmp"};

TEST(HtmlTags, KnownNamesAndNearMisses) {
    EXPECT_EQ(HtmlTagOf("a"), HtmlTag::A);
    EXPECT_EQ(HtmlTagOf("annotation-xml"), HtmlTag::AnnotationXml);
    EXPECT_EQ(HtmlTagOf("foreignobject"), HtmlTag::ForeignObject);
    EXPECT_EQ(HtmlTagOf("textarea"), HtmlTag::Textarea);
    for (const std::string& name : kKnownNames) {
        ASSERT_NE(HtmlTagOf(name), HtmlTag::Other) << name;
        EXPECT_EQ(HtmlTagOf(name + "x"), HtmlTag::Other) << name;
        EXPECT_EQ(HtmlTagOf(name + std::string(1, '\0')), HtmlTag::Other) << name;
        const std::string prefix = name.substr(0, name.size() - 1);
        if (HtmlTagOf(prefix) != HtmlTag::Other) {
            EXPECT_NE(HtmlTagOf(prefix), HtmlTagOf(name)) << name;
        }
    }
    for (const std::string_view other : {"", "spam", "annotation-xmlx", "abcdefghijklmnop", "A"})
        EXPECT_EQ(HtmlTagOf(other), HtmlTag::Other) << other;
}

TEST(HtmlTags, LookupInsideAPageGivesTheLookupOfTheName) {
    std::vector<std::string> names = kKnownNames;
    names.insert(names.end(), {"spam", "x", "annotation-xm", "annotation-xmlx", "abcdefghijklmno"});
    for (const std::string& name : names) {
        // The page ends right after the name, or goes on past a whole block.
        for (const std::string& after : {std::string(), std::string(">"), std::string(20, 'q')}) {
            const std::string page = "<" + name + after;
            EXPECT_EQ(HtmlTagAt(page, 1, name.size()), HtmlTagOf(name)) << name << after.size();
        }
    }
}

}  // namespace
