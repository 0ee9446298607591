// The streaming page walk against the gumbo walk (tests/platform/oracle): the same elements
// and the same text for every page of a corpus. A page where they differ must be listed in
// kKnownDifferences with the reason; a listed page that no longer differs fails too, so the
// list stays true. FENNWICK_WALK_CORPUS=dir1:dir2 adds every .html/.htm file under those
// directories (the full run over whole documentation sites).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "oracle/GumboWalk.h"
#include "platform/PageWalk.h"

namespace {

namespace fs = std::filesystem;

// The address for samples that bring none of their own. Relative references resolve under /dir/,
// so href=u1 becomes /dir/u1.
constexpr std::string_view kPage = "http://walk.test/dir/page.htm";

// An aggregate filled by position: the rule cases give only name and bytes and take the defaults
// for the rest, while AddPages gives all four. Reordering the fields would silently swap strings,
// as all have the same type.
struct WalkSample {
    // Carries a prefix for its source, such as "rule:" or "corpus:". The lookup in
    // kKnownDifferences compares the whole name, prefix included.
    std::string name;
    std::string bytes;
    std::string contentType = "text/html";
    std::string baseUrl = std::string(kPage);
};

// Both members are views that own nothing, so the entries have to point at string literals or
// other storage that lasts as long as the table.
struct KnownDifference {
    std::string_view name;    // the sample's name
    std::string_view reason;  // why the streaming walk gives another result
};

// Where the walk knowingly differs from gumbo's tree.
constexpr KnownDifference kKnownDifferences[] = {
    {"rule:anchor_reopened",
     "a formatting element that a block end closed is not reopened for the text after it, so "
     "the anchor is not reported twice"},
    {"rule:anchor_around_block",
     "the adoption agency's copy of an anchor cut by a block is not reported as a second "
     "anchor"},
};

// Returns a pointer into the static table, which stays valid for the whole run, or nullptr for a
// sample that is not listed.
const KnownDifference* FindKnown(std::string_view name) {
    for (const KnownDifference& known : kKnownDifferences) {
        // An entry with an empty name matches nothing, not even a sample whose name is empty.
        if (!known.name.empty() && known.name == name)
            return &known;
    }
    return nullptr;
}

// The hand-written cases, one or a few rules of HTML5 each.
std::vector<WalkSample> RuleCases() {
    // Each pair is a name and a page, and the expected result comes from gumbo, so a new case
    // needs no hand-written answer. In disallowed_characters the literal is split after the
    // escapes because \x takes all hex digits that follow: "\x01" and "b" written together would
    // become the one escape \x01b.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Tokenizer: attributes.
        {"attribute_quotes",
         "<a href=u1>1</a><a href='u 2'>2</a><a href=\"u3\">3</a><a HREF=u4 href=u5>4</a>"},
        {"attribute_names_and_values",
         "<a href=a\"b'c<d>x</a><a href = \"sp\" >y</a><a =x href=z>w</a><a href>v</a>"
         "<a\thref\n=\r'n'/>u<a/href=s>t</a>"},
        {"attribute_references",
         "<a href=\"?a=1&copy=2&amp;b&lt;c&notit;&notin;x&#38;&#x26;&#0;&#x110000;&#128;&#150;"
         "&#xD800;&#9;\">x</a><a href='?x=&copy;=&amp=&ampx&amp;y=&copyz'>y</a>"
         "<a href=&quot;&#x27;&apos;>z</a><a href='&#99999999999999;&#x;&#;&'>w</a>"},
        {"text_references",
         "<p>&amp &lt;&gt &copy2 &notit; &#9731; &#x1F600; &#0; &#x80; &#65 &#x; &# &bogus; "
         "&AMP; &Aacute &NotEqualTilde; &ThickSpace; &amp;amp; &#X41;&#x9f;&#127;</p>"},
        {"nul_bytes", std::string("<p>a\0b</p><a h\0ref=x\0y>\0z</a><title>\0</title>"
                                  "<textarea>\0&amp;</textarea><x\0y>q</x\0y>",
                                  76)},
        // Tokenizer: comments, bogus comments, doctypes, CDATA.
        {"comments",
         "<!--> <a href=1> --><!---> <a href=2> --><!-- x --!> <a href=3><!-- -- --><a href=4>"
         "<!--- -><a href=5> --><!-- a --!-- b --><a href=6><!----><a href=7><!-- --- ->"
         "<a href=8> ---><a href=9>"},
        {"comment_to_the_end", "<a href=1>x<!-- <a href=2>"},
        {"bogus_comments",
         "<?php <a href=1> ?><a href=2></ a href=3><a href=4><!x <a href=5>><a href=6></>"
         "<a href=7></3 <a href=8>><a href=9>"},
        {"doctype", "<!DOCTYPE html PUBLIC \"-//W3C//DTD>\" \"x\"><a href=1><!doctype><a href=2>"},
        {"cdata_in_html", "<![CDATA[<a href=1>]]><a href=2>x</a>"},
        {"cdata_in_svg", "<svg><![CDATA[<a href=1>]]></svg><a href=2>x</a>"},
        {"cdata_in_svg_unclosed", "<svg><![CDATA[<a href=1>"},
        // Tokenizer: the end of the page, stray '<'.
        {"page_ends_in_a_tag", "<a href=1>x</a><a href=2"},
        {"page_ends_in_a_value", "<a href=1>x</a><a href='2>"},
        {"stray_less_than", "a < b <3 <a href=1>c</a> <. <"},
        {"self_closing", "<a href=1/>x<img src=2/ ><a href=3 / >y"},
        {"end_tag_attributes", "</p foo='>'><a href=1></a x=\"<a href=2>\">"},
        // Raw text.
        {"script", "<script>document.write(\"<a href=1>\")</script><a href=2>"},
        {"script_escaped", "<script><!-- <a href=1></script><a href=2>"},
        {"script_double_escaped", "<script><!--<script></script><a href=1>--></script><a href=2>"},
        {"script_double_escape_closed", "<script><!--<script>x</script>y</script><a href=1>"},
        {"script_arrows",
         "<script><!--></script><a href=1><script>a<!--->b</script><a href=2>"
         "<script><!-- <script>--></script><a href=3>"},
        {"script_end_tag_case",
         "<script>x</SCRIPT ><a href=1><script>x</scripty></script><a href=2>"
         "<script>x</script/><a href=3>"},
        {"raw_text_elements",
         "<style><a href=1></style><xmp><a href=2></xmp><iframe src=f><a href=3></iframe>"
         "<noembed><a href=4></noembed><noframes><a href=5></noframes><a href=6>"},
        {"rcdata", "<title>&amp;<a href=1></title><textarea><a href=2>&lt;</textarea><a href=3>"},
        {"plaintext", "<plaintext><a href=1></plaintext><a href=2>"},
        {"noscript_is_markup", "<noscript><a href=1></noscript><head><noscript><img src=2>"},
        {"raw_text_to_the_end", "<p>x<style>a<a href=1>"},
        {"raw_text_in_head", "<head><title>T &amp; U</title><style>s</style></head><p>b"},
        // Templates.
        {"template_nested",
         "<template><a href=1><template><a href=2></template><a href=3></template><a href=4>"},
        {"template_base", "<template><base href=http://t.test/></template><a href=x>y</a>"},
        {"template_raw_text",
         "<template><script></template><a href=1></script></template>"
         "<a href=2>"},
        // svg and math.
        {"svg_elements",
         "<svg><a href=1><image src=2/><iframe src=3></iframe><img src=4><a href=5></svg>"},
        {"svg_foreign_object",
         "<svg><foreignObject><a href=1></a><svg><a href=2></a></svg></foreignObject>"
         "<a href=3></svg><a href=4>"},
        {"svg_desc_and_title",
         "<svg><desc><img src=1></desc><title><a href=2>t</a></title><g><a href=3></g></svg>"},
        {"math_text_integration",
         "<math><mi><a href=1></a></mi><mo><mglyph><a href=2></mglyph></mo><a href=3></math>"},
        {"math_annotation_xml",
         "<math><annotation-xml encoding=\"text/html\"><a href=1></a></annotation-xml>"
         "<annotation-xml encoding=TEXT/HTML><img src=2></annotation-xml>"
         "<annotation-xml><a href=3></annotation-xml>"
         "<annotation-xml><svg><a href=4></svg></annotation-xml></math><a href=5>"},
        {"font_breakout", "<svg><font><a href=1></font><font color=red><a href=2></svg>"},
        {"svg_closed_by_html_end_tag", "<div><svg><g></div><a href=1>"},
        {"svg_p_end_tag", "<p><svg></p><a href=1>"},
        {"svg_closed_by_unknown_end_tag", "<e><svg></g><a href=1>x</a></svg><a href=2>"},
        {"svg_self_closing", "<svg/><a href=1><math/><img src=2>"},
        {"svg_text", "<p>a<svg><text>b</text><style>c</style></svg>d</p>"},
        {"foreign_object_html_end_tags",
         "<svg><foreignObject><div></foreignObject><a href=1></div></svg><a href=2>"},
        // img and image.
        {"image_is_img", "<image src=1><IMAGE SRC=2><img><img src>"},
        // select.
        {"select",
         "<select><a href=1><img src=2><option>o<a href=3></option><optgroup>"
         "<script>x</script></select><a href=4>"},
        {"select_closed_by_input",
         "<select><option>o<input><a href=1></select><select><textarea><a href=2></textarea>"
         "<select><keygen><img src=3>"},
        {"select_in_select", "<select><option><select><a href=1>"},
        {"select_in_table", "<table><tr><td><select><option><td><a href=1>x</table>"},
        {"select_ignores_raw_text", "<select><style><a href=1></style><iframe src=2></select>"},
        // Frames.
        {"frameset",
         "<frameset><frame src=1><frameset><frame src=2></frameset><frame src=3></frameset>"
         "<frame src=4><a href=5><noframes><a href=6>n</noframes>"},
        {"frameset_after_body_text", "<p>text</p><frameset><frame src=1></frameset>"},
        {"frameset_after_empty_anchor", "<a href=1></a><frameset><frame src=2></frameset>"},
        {"frameset_after_body_tag", "<body><frameset><frame src=1>"},
        {"frameset_after_hidden_input", "<input type=hidden><frameset><frame src=1>"},
        {"frameset_after_input", "<input><frameset><frame src=1>"},
        {"frame_in_body", "<frame src=1><a href=2>"},
        {"frameset_after_head",
         "<head><title>T</title></head><frameset cols=50%><frame src=a.htm></frameset>"},
        {"iframe_in_frameset", "<frameset><iframe src=1><frame src=2><a href=3>"},
        {"frameset_with_text", "<frameset>abc<frame src=1>def</frameset>ghi<frame src=2>"},
        // <base href>.
        {"base_after_elements",
         "<a href=1><img src=2><base href=http://b.test/d/><base href=http://c.test/>"},
        {"base_then_frameset", "<base href=http://b.test/><frameset><frame src=1>"},
        {"base_without_href", "<base target=x><base href=../y/><a href=1>"},
        {"base_in_select", "<select><base href=http://s.test/></select><a href=1>"},
        // Text.
        {"text_blocks", "<div>a<p>b</div>c</div>d<span>e</p>f</span>g"},
        {"text_lists", "<ul><li>a<li>b</ul>x<ol><li>c</li></ol>y<dl><dt>d<dd>e</dl>z"},
        {"text_tables", "<table><tr><td>a<td>b</tr><tr><th>c</table>d<caption>e"},
        {"text_line_breaks", "a<br>b</br>c<hr>d<p>"},
        {"text_whitespace", "<pre>\n x  y</pre> <h1> a </h1>  b \t\r\n c<b> d </b> e"},
        {"text_head", "<html> <head> <title> t </title> </head> <body> b </body> </html> after"},
        {"text_options", "<select><option>a<option>b</select>c"},
        // Tree structure that gumbo may reorder.
        {"table_foster_text", "a<table>x<tr><td>y</td></tr></table>"},
        {"table_foster_anchor", "<table><a href=1>t</a><tr><td><a href=2>u</a></table>"},
        {"anchor_reopened", "<p><a href=1>x</p>y"},
        {"anchor_around_block", "<a href=1><div>x</a>y</div>"},
        {"anchors_nested", "<a href=1>x<a href=2>y</a>z</a>"},
        {"table_foster_nested",
         "<table><tr><td>c<table><div><a href=1>d</a><table><b>e</b><tr><td>f</table>g"
         "<tr><td><a href=2>h</a></table></td></tr><p>i</table>j"},
        {"table_foster_end_tags",
         "<table></p>x</br><tr><td>y</td></tr><select><option>o"
         "</select><tr><td>z</table>"},
        {"table_foster_raw_text",
         "<table><title>t</title><script>s</script><style>st</style>"
         "<tr><td>c</table>"},
        {"table_in_template", "<template><table><a href=1></table></template><a href=2>"},
        {"table_parts_outside_tables", "<td>a<tr>b<caption>c</td>d<th>e"},
        {"table_after_table", "<table><tr><td>a<table>b</table><table><tr><td>c</table>d"},
        {"table_hidden_input", "<table><input type=hidden><input type=text><tr><td>x</table>"},
        // Characters that HTML does not allow, raw and by reference.
        {"disallowed_characters",
         "<p>a\x01"
         "b\x08"
         "c\x0B"
         "d\x0C"
         "e\x1F"
         "f\x7F"
         "g\xC2\x80"
         "h\xC2\x9F"
         "i\xC2\xA0"
         "j\xEF\xB7\x90"
         "k\xEF\xB7\xAF"
         "l\xEF\xB7\xB0"
         "m\xEF\xBF\xBE"
         "n\xEF\xBF\xBF"
         "o\xEF\xBF\xBD"
         "p\xF0\x9F\xBF\xBE"
         "q\xF4\x8F\xBF\xBF"
         "r\xF0\x9F\x98\x80"
         "s</p>"
         "<a href='x\x01y\xC2\x85z'>t</a>"},
        {"disallowed_character_references",
         "<p>&#1;&#x0B;&#x0C;&#xFDD0;&#xFFFE;&#x1FFFF;&#x81;&#x8D;&#x7F;&#x9F;&#x0D;</p>"
         "<a href='&#1;&#x81;&#xFFFF;'>t</a>"},
    };
    std::vector<WalkSample> samples;
    // Only the name and the page are filled in, so these cases are walked as text/html at kPage.
    // The "rule:" prefix is the one the entries of kKnownDifferences use.
    for (const auto& [name, html] : cases)
        samples.push_back({"rule:" + name, html});
    return samples;
}

// The hostile pages of the walk's own tests.
std::vector<WalkSample> HostileCases() {
    std::vector<WalkSample> samples;
    // 200000 open <div> tags, none of them closed, put the anchor at that depth. A walk that
    // called itself once per level could run out of stack here.
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<div>";
    samples.push_back({"hostile:deep_nesting", deep + "<a href=deep.htm>deep</a>"});
    // One tag with 100000 different attribute names, a0 to a99999. Comparing each new name with
    // all earlier ones would take about 5 billion comparisons, so the case also shows up quadratic
    // work.
    std::string many = "<a";
    for (int i = 0; i < 100000; ++i)
        many += " a" + std::to_string(i) + "=x";
    // The href comes after all the other attributes, so it is lost if the walk stops collecting
    // early. The image behind the tag shows that the walk carries on properly after it.
    samples.push_back({"hostile:many_attributes", many + " href=many.htm>m</a><img src=a.jpg>"});
    // The length is explicit because the bytes contain NULs. The text has 11 bytes, and the
    // twelfth is the literal's own closing NUL.
    samples.push_back({"hostile:arbitrary_bytes", std::string("\0\x01\xFF<\0a href", 12), ""});
    // Every anchor has its own address and text, from p0.htm to p19999.htm, so a lost or doubled
    // one shows at its exact index.
    std::string anchors;
    for (int i = 0; i < 20000; ++i)
        anchors += "<a href=p" + std::to_string(i) + ".htm>" + std::to_string(i) + "</a>";
    samples.push_back({"hostile:many_anchors", anchors});
    return samples;
}

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps line ends and control bytes as they are on disk, which both walks have to
    // see unchanged. A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The origins the directory pages are walked on: the page resolver takes its string-work way
// on both, with and without a port.
constexpr std::string_view kPageOrigins[] = {"http://walk.test/", "http://walk.test:18083/"};

// Every page under dir (sorted), named by its path under dir, at that path under origin.
void AddPages(const fs::path& dir, const std::string& prefix, bool anyFile,
              std::vector<WalkSample>& samples, std::string_view origin = "http://walk.test/") {
    std::vector<fs::path> files;
    // With an error code the directory iterator reports failures here and does not throw. A
    // missing directory simply adds no samples, which is why the callers with a fixed corpus check
    // that they got some.
    std::error_code error;
    // The error is tested before each round, so a failure on the way ends the search and keeps the
    // files found so far.
    for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end;
         it.increment(error)) {
        // The comparison is case-sensitive: "x.htm" is taken and "x.HTM" is not, unless anyFile is
        // set.
        const std::string extension = it->path().extension().string();
        if (it->is_regular_file() && (anyFile || extension == ".html" || extension == ".htm"))
            files.push_back(it->path());
    }
    // Directory iteration has no fixed order. Sorting makes the samples, and so the failure
    // messages, come in the same order on every run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // For dir/sub/a.html with the prefix "corpus:" this is "sub/a.html". The sample is then
        // named "corpus:sub/a.html" and walked at the origin followed by sub/a.html, so its
        // relative links resolve as they would on a site laid out like the directory.
        const std::string relative = fs::relative(file, dir).generic_string();
        samples.push_back(
            {prefix + relative, ReadFile(file), "text/html", std::string(origin) + relative});
    }
}

// The fuzz corpus, read as the fuzz target reads an input: "base URL\nContent-Type\nbody",
// or the whole input as the body. Compressed inputs are left to the fuzz replay.
std::vector<WalkSample> FuzzCases() {
    std::vector<WalkSample> files;
    // Fuzz inputs need no extension, so every regular file is taken. The base URL that AddPages
    // derives from the path is replaced below.
    AddPages(FENNWICK_FUZZ_WALK_CORPUS, "fuzz:", true, files);
    std::vector<WalkSample> samples;
    for (WalkSample& sample : files) {
        // 1F 8B are the two bytes that open every gzip stream.
        if (sample.bytes.size() >= 2 && sample.bytes.compare(0, 2, "\x1F\x8B") == 0)
            continue;
        // The first two line breaks part the header from the body. For "B\nT\n<p>" they are at 1
        // and 3: the base URL is "B", the content type is the one character from 2, "T", and
        // erasing the first 4 bytes leaves "<p>".
        const std::size_t first = sample.bytes.find('\n');
        const std::size_t second =
            first == std::string::npos ? first : sample.bytes.find('\n', first + 1);
        // The default for an input without both line breaks. Such an input stays whole as the body
        // and keeps the type text/html.
        sample.baseUrl = std::string(kPage);
        if (second != std::string::npos) {
            sample.baseUrl = sample.bytes.substr(0, first);
            sample.contentType = sample.bytes.substr(first + 1, second - first - 1);
            // The erase has to come last, because the base URL and the content type are both cut
            // from the same string.
            sample.bytes.erase(0, second + 1);
        }
        samples.push_back(std::move(sample));
    }
    return samples;
}

// Used for failure messages only. A kind that is neither image nor anchor is printed as "frame".
std::string Describe(const PageElement& element) {
    const char* kind = element.kind == PageElementKind::Image    ? "img"
                       : element.kind == PageElementKind::Anchor ? "a"
                                                                 : "frame";
    return std::string(kind) + " " + element.url + " (" + element.pathname + ")";
}

// "" when both walks agree, else where they part.
std::string Difference(const WalkedPage& oracle, const WalkedPage& walked) {
    // Checks three things in turn: the first pair of elements that differ, the number of elements,
    // and the text. Each adds its own line, so one page can report all three, and an empty string
    // means that none was found.
    std::ostringstream out;
    // Only the indexes both lists have can be compared pair by pair. The surplus of the longer
    // list is handled by the size check after the loop.
    const std::size_t common = std::min(oracle.elements.size(), walked.elements.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (!(oracle.elements[i] == walked.elements[i])) {
            out << "element " << i << ": gumbo " << Describe(oracle.elements[i]) << ", walk "
                << Describe(walked.elements[i]) << "\n";
            // One missing or extra element shifts everything behind it, so later mismatches would
            // mostly repeat the first.
            break;
        }
    }
    if (oracle.elements.size() != walked.elements.size()) {
        out << "elements: gumbo " << oracle.elements.size() << ", walk " << walked.elements.size();
        // With 3 elements against 5, common is 3, and elements[3] is the first one that only the
        // longer list has. Only one of these two conditions can hold, as common equals the smaller
        // size.
        if (common < oracle.elements.size())
            out << "; gumbo's next " << Describe(oracle.elements[common]);
        if (common < walked.elements.size())
            out << "; walk's next " << Describe(walked.elements[common]);
        out << "\n";
    }
    if (oracle.text != walked.text) {
        // The form with both end iterators stops at the end of the shorter text. If one text is
        // the beginning of the other, the difference is reported at the shorter one's length.
        const auto [a, b] = std::mismatch(oracle.text.begin(), oracle.text.end(),
                                          walked.text.begin(), walked.text.end());
        const std::size_t at = static_cast<std::size_t>(a - oracle.text.begin());
        // Shows up to 40 bytes before the difference: at 100 the excerpt starts at 60 and runs for
        // 80 bytes, at 10 it starts at 0. The test keeps the unsigned subtraction from wrapping.
        // As from is never beyond at, it lies within both texts and substr cannot throw.
        const std::size_t from = at < 40 ? 0 : at - 40;
        out << "text at " << at << ": gumbo \"" << oracle.text.substr(from, 80) << "\", walk \""
            << walked.text.substr(from, 80) << "\"\n";
    }
    return out.str();
}

// Walks each sample with gumbo and with the streaming walk and checks the outcome against the
// list. An unlisted difference always fails. With listedOnly set, a listed sample that shows no
// difference fails as well.
void Compare(const std::vector<WalkSample>& samples, bool listedOnly) {
    int differing = 0;
    for (const WalkSample& sample : samples) {
        const WalkedPage oracle =
            gumbo_oracle::GumboWalkPage(sample.bytes, sample.contentType, sample.baseUrl);
        const WalkedPage walked = WalkPage(sample.bytes, sample.contentType, sample.baseUrl);
        // Without its text the walk gives the same elements, and no text.
        const WalkedPage withoutText = WalkPage(sample.bytes, sample.contentType, sample.baseUrl,
                                                WalkLimits{.withText = false});
        // Compared with the full walk and not with gumbo, so this also holds for the samples that
        // are listed as differing.
        EXPECT_EQ(withoutText.elements, walked.elements) << sample.name;
        EXPECT_EQ(withoutText.text, "") << sample.name;
        const std::string difference = Difference(oracle, walked);
        const KnownDifference* known = FindKnown(sample.name);
        // Listed differences are counted too, so the number printed at the end can be above 0 in a
        // run that passes.
        if (!difference.empty())
            ++differing;
        if (!difference.empty() && known == nullptr) {
            // ADD_FAILURE records the failure and goes on, so one run names every page that
            // differs.
            ADD_FAILURE() << sample.name << " differs:\n" << difference;
        } else if (difference.empty() && known != nullptr && listedOnly) {
            ADD_FAILURE() << sample.name << " is listed as differing (" << known->reason
                          << ") but does not";
        }
    }
    std::cout << samples.size() << " pages, " << differing << " differ\n";
}

// The entries of kKnownDifferences all begin with "rule:", so this is the test where they apply.
// It passes only while both of those cases still differ.
TEST(PageWalkDifferential, RuleCasesWalkAsGumboDoes) {
    Compare(RuleCases(), true);
}

// No hostile page is listed, so the two walks must agree on each of them in full.
TEST(PageWalkDifferential, HostilePagesWalkAsGumboDoes) {
    Compare(HostileCases(), true);
}

TEST(PageWalkDifferential, CommittedCorpusWalksAsGumboDoes) {
    // The same files are walked once per origin, so the URLs built with a port are compared as
    // well as those without one.
    for (const std::string_view origin : kPageOrigins) {
        std::vector<WalkSample> samples;
        AddPages(FENNWICK_WALK_FIXTURES, "corpus:", false, samples, origin);
        // AddPages says nothing about a directory it cannot read. Without this minimum a wrong
        // fixture path would compare nothing and pass.
        ASSERT_GE(samples.size(), 12u);
        std::cout << origin << ": ";
        Compare(samples, true);
    }
}

TEST(PageWalkDifferential, FuzzCorpusWalksAsGumboDoes) {
    const std::vector<WalkSample> samples = FuzzCases();
    // Also guards against a corpus directory that is missing or holds only compressed inputs,
    // since FuzzCases leaves those out.
    ASSERT_FALSE(samples.empty());
    Compare(samples, true);
}

TEST(PageWalkDifferential, DirectoriesOfTheEnvironmentWalkAsGumboDoes) {
    const char* dirs = std::getenv("FENNWICK_WALK_CORPUS");
    // An unset and an empty variable are treated alike. The test is then reported as skipped, so
    // nobody takes it for a full run that passed.
    if (dirs == nullptr || *dirs == '\0')
        GTEST_SKIP() << "FENNWICK_WALK_CORPUS names no directories";
    std::stringstream list(dirs);
    std::string dir;
    // "dir1:dir2" gives two rounds, each walked at both origins, so four comparisons. An empty
    // item, as in "a::b", names no directory and adds no pages.
    while (std::getline(list, dir, ':')) {
        for (const std::string_view origin : kPageOrigins) {
            std::vector<WalkSample> samples;
            AddPages(dir, "dir:", false, samples, origin);
            // Printed without a line end, because Compare finishes the line with its page and
            // difference counts.
            std::cout << dir << " at " << origin << ": ";
            // These directories vary from one machine to the next, so a listed page that does not
            // differ is no failure here. An unlisted difference still is.
            Compare(samples, false);
        }
    }
}

}  // namespace
