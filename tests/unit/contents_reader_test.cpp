// Unit tests of the contents reader: page bytes in, display lines and entries or a fault out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "contents_reader.h"
#include "reader_test_support.h"

using namespace tarvelhelp;

namespace {

using namespace std::string_literals;

// "display=[...] entries=[row->"link",...]": each entry as the display line
// it starts on and its link, "(no link)" for a last entry cut off before its
// link line.
std::string dump_contents(const contents_page &page)
{
    // The dump is built by appending one piece per display line and one per entry, so its exact
    // spelling must match the expected strings in the cases below character for character.
    std::string out = "display=[";
    // The comma goes before every item but the first, so the three headings "One", "", "Two" dump
    // as ["One","","Two"] with no trailing comma.
    for (std::size_t i = 0; i < page.display.size(); ++i)
        out += (i == 0 ? "" : ",") + quote(page.display[i].text);
    out += "] entries=[";
    // first_row counts display lines, not file lines: in "a whole page" the heading "Topics" is
    // row 0, so the first entry starts at row 1 and the entry after "Other" at row 4.
    for (std::size_t k = 0; k < page.entries.size(); ++k) {
        const contents_entry &entry = page.entries[k];
        out += k == 0 ? "" : ",";
        // An empty "L:" still counts as a link and dumps as "", while an entry whose file ended
        // before its link line dumps as (no link), e.g. 1->(no link).
        out += std::to_string(entry.first_row) + "->" + (has_link(entry) ? quote(entry.link) : "(no link)");
    }
    return out + "]";
}

// Reads the bytes with read_contents_page through read_from_memory, then hands the fault and the
// dump to describe_result. For a good page the expectation is the dump; for a bad one it is the
// fault text, and most cases give only its "line N" start once the full reason has been spelled
// out for that kind of fault.
std::string describe_contents(const std::string &bytes, std::string_view expected)
{
    contents_page page = read_from_memory(bytes, read_contents_page);
    return describe_result(page.fault, dump_contents(page), expected);
}

// Builds the runs used to probe the limits, e.g. chars(79, '1') for a header one short of 80.
std::string chars(int count, char c) { return std::string(count, c); }

const std::string HEADER = "C:1 2\n";
const std::string ENTRY = "D:about\nL:about\n";  // one whole entry

// A description is shown indented by two spaces and a heading is not. Comment and empty lines
// vanish without closing an open entry, and everything after the colon is kept, a leading space
// included.
TEST(ContentsReader, ReadsGoodShapes)
{
    check_reader_cases(
        {
            {"a whole page",
             "# the game's help\n\nC:12 3\nH:Topics\nD:Fighting and\nD:running away\nL:combat\n"
             "H:Other\nD:Magic\nL:magic.ifo\n",
             R"(display=["Topics","  Fighting and","  running away","Other","  Magic"] )"
             R"(entries=[1->"combat",4->"magic.ifo"])"},
            {"header only", HEADER, "display=[] entries=[]"},
            {"headings only", HEADER + "H:One\nH:\nH:Two\n", R"(display=["One","","Two"] entries=[])"},
            {"entries back to back", HEADER + "D:a\nL:x\nD:b\nL:y.cts\n",
             R"(display=["  a","  b"] entries=[0->"x",1->"y.cts"])"},
            {"comment and empty lines among descriptions keep one entry",
             HEADER + "D:one\n\n# note\nD:two\n#\nD:three\n\nL:x\n",
             R"(display=["  one","  two","  three"] entries=[0->"x"])"},
            {"comment and empty lines before the header", "#a\n\n\n# b\nC:\n" + ENTRY,
             R"(display=["  about"] entries=[0->"about"])"},
            {"a comment between an entry's link and the next heading", HEADER + ENTRY + "# x\nH:h\n",
             R"(display=["  about","h"] entries=[0->"about"])"},
            {"empty file", "", "display=[] entries=[]"},
            {"comment-only file", "# one\n\n#two\n#", "display=[] entries=[]"},
            {"header with empty text", "C:\n" + ENTRY, R"(display=["  about"] entries=[0->"about"])"},
            {"header with text that is no numbers", "C:many pages\nH:h\n", R"(display=["h"] entries=[])"},
            {"a space after the colon is kept", HEADER + "H: x\nD: d\nL: combat\n",
             R"(display=[" x","   d"] entries=[1->" combat"])"},
            {"a hash inside a text is text", HEADER + "H:#1\n", R"(display=["#1"] entries=[])"},
        },
        describe_contents);
}

// The reader must know whether a header has been seen and whether an entry is open (descriptions
// with no link yet). The line reported is the first one out of order, counted with comment and
// empty lines.
TEST(ContentsReader, LinesMustComeInOrder)
{
    check_reader_cases(
        {
            {"heading before the header", "# c\nH:x\nC:\n", "line 2: heading before any \"C:\" header line; a contents page needs one first"},
            {"description before the header", "D:x\n", "line 1: description before any \"C:\" header line; a contents page needs one first"},
            {"link before the header", "\nL:x\n", "line 2: link before any \"C:\" header line; a contents page needs one first"},
            {"second header after a heading", HEADER + "H:a\nC:\n", "line 3: second header line"},
            {"second header straight after the first", HEADER + "C:\n", "line 2"},
            {"second header inside an entry", HEADER + "D:a\nC:\n", "line 3"},
            {"heading inside an entry", HEADER + "D:a\nH:b\nL:x\n",
             "line 3: heading inside an entry, before its link line"},
            {"heading after a comment inside an entry", HEADER + "D:a\n# c\n\nH:b\n", "line 5"},
            {"link straight after the header", HEADER + "L:x\n", "line 2: link line with no description before it"},
            {"link straight after a heading", HEADER + "H:h\nL:x\n", "line 3"},
            {"link straight after another link", HEADER + "D:a\nL:x\nL:y\n", "line 4"},
        },
        describe_contents);
}

// The first byte decides the kind and is compared case-sensitively. A printable byte is named as a
// quoted character, any other as hex (0x20 for a space, 0xe9). The byte after the kind letter must
// be ':', even at the end of the file.
TEST(ContentsReader, LinesMustStartWithAKind)
{
    check_reader_cases(
        {
            {"lower-case kind letter", HEADER + "h:x\n",
             R"(line 2: line starts with 'h'; expected "#", "C:", "H:", "D:", "L:" or an empty line)"},
            {"lower-case header letter", "c:1 2\n", "line 1"},
            {"space before the kind letter", HEADER + " H:x\n",
             R"(line 2: line starts with byte 0x20; expected "#", "C:", "H:", "D:", "L:" or an empty line)"},
            {"tab before the kind letter", HEADER + "\tH:x\n", "line 2"},
            {"a letter that names no kind", HEADER + "X:x\n", "line 2"},
            {"NUL first", HEADER + "\0"s, "line 2"},
            {"a byte above 127 first", "\xe9",
             R"(line 1: line starts with byte 0xe9; expected "#", "C:", "H:", "D:", "L:" or an empty line)"},
            {"kind letter followed by a space", HEADER + "H x\n", "line 2: 'H' is not followed by ':'"},
            {"header letter followed by a space", "C 1 2\n", "line 1: 'C' is not followed by ':'"},
            {"kind letter followed by a line end", HEADER + "D\nL:x\n", "line 2"},
            {"kind letter at the end of the file", HEADER + "D:a\nL", "line 3: 'L' is not followed by ':'"},
            {"header letter at the end of the file", "C", "line 1"},
        },
        describe_contents);
}

// The limits are 79 for a header, 75 for a heading, 59 for a description (61 once shown with its
// indent) and 19 for a link. They count bytes: 38 copies of the two-byte "\xc3\xa9" make 76, one
// past the heading limit.
TEST(ContentsReader, HoldsTextsToTheirLimits)
{
    check_reader_cases(
        {
            {"header of 79", "C:" + chars(79, '1') + "\nH:h\n", R"(display=["h"] entries=[])"},
            {"header of 80", "C:" + chars(80, '1') + "\nH:h\n", "line 1: header is 80 characters or more; at most 79"},
            {"heading of 75", HEADER + "H:" + chars(75, 'h') + "\n",
             "display=[" + quote(chars(75, 'h')) + "] entries=[]"},
            {"heading of 76", HEADER + "H:" + chars(76, 'h') + "\n", "line 2: heading is 76 characters or more; at most 75"},
            {"description of 59", HEADER + "D:" + chars(59, 'd') + "\nL:x\n",
             "display=[" + quote("  " + chars(59, 'd')) + R"(] entries=[0->"x"])"},
            {"description of 60", HEADER + "D:" + chars(60, 'd') + "\nL:x\n",
             "line 2: description is 60 characters or more; at most 59"},
            {"link of 19", HEADER + "D:d\nL:abcdefghijklmno.ifo\n",
             R"(display=["  d"] entries=[0->"abcdefghijklmno.ifo"])"},
            {"link of 20", HEADER + "D:d\nL:abcdefghijklmnop.ifo\n", "line 3: link is 20 characters or more; at most 19"},
            {"link of 20 at the end of the file", HEADER + "D:d\nL:" + chars(20, 'l'), "line 3"},
            {"heading of 75 at the end of the file", HEADER + "H:" + chars(75, 'h'),
             "display=[" + quote(chars(75, 'h')) + "] entries=[]"},
            {"heading of 76 at the end of the file", HEADER + "H:" + chars(76, 'h'), "line 2"},
            {"the limit counts bytes, not characters", HEADER + "H:" + repeat("\xc3\xa9", 38) + "\n", "line 2"},
        },
        describe_contents);
}

// Without a dot any name passes. With one, whatever follows the last dot must be exactly "ifo" or
// "cts" in lower case: "docs.old/intro" fails because "old/intro" follows it, while "x/y.ifo"
// passes.
TEST(ContentsReader, LinksMustNameAPageKind)
{
    const std::string entry = HEADER + "D:d\nL:";
    check_reader_cases(
        {
            {"no dot", entry + "combat\n", R"(display=["  d"] entries=[0->"combat"])"},
            {"several dots, last begins .ifo", entry + "a.b.ifo\n", R"(display=["  d"] entries=[0->"a.b.ifo"])"},
            {"a directory and .ifo", entry + "x/y.ifo\n", R"(display=["  d"] entries=[0->"x/y.ifo"])"},
            {"the empty name", entry + "\n", R"(display=["  d"] entries=[0->""])"},
            {"another extension", entry + "a.txt\n",
             R"(line 3: link "a.txt" names no page kind; give no extension, ".ifo" or ".cts")"},
            {".ifo then more", entry + "a.ifo.bak\n", "line 3"},
            {"a dot only before a slash", entry + "docs.old/intro\n", "line 3"},
            {"a trailing dot", entry + "combat.\n", "line 3"},
            {"upper-case extension", entry + "A.IFO\n", "line 3"},
            {"a bad link after good entries", HEADER + ENTRY + ENTRY + "D:d\nL:x.y\n", "line 7"},
            {"control bytes in a bad name are escaped in the reason", entry + "\x1b]0;x\x07.t\\\n",
             R"(line 3: link "\x1b]0;x\x07.t\x5c" names no page kind; give no extension, ".ifo" or ".cts")"},
        },
        describe_contents);
}

TEST(ContentsReader, HoldsAtMost20DisplayLines)
{
    std::string twenty_headings;
    std::string twenty_dumped;
    // Builds "H:1" to "H:20" and, in step, the dump those headings should give, with the same
    // comma rule as dump_contents.
    for (int i = 1; i <= 20; ++i) {
        twenty_headings += "H:" + std::to_string(i) + "\n";
        twenty_dumped += (i == 1 ? "" : ",") + quote(std::to_string(i));
    }
    check_reader_cases(
        {
            {"20 headings", HEADER + twenty_headings, "display=[" + twenty_dumped + "] entries=[]"},
            {"a 21st heading", HEADER + twenty_headings + "H:21\n", "line 22: more than 20 display lines"},
            {"a 21st line that is a description", HEADER + twenty_headings + "D:21\nL:x\n", "line 22"},
            {"a 21st line inside an entry", HEADER + repeat("D:d\n", 21) + "L:x\n", "line 22"},
            {"comments and empty lines do not count", HEADER + "#\n\n" + twenty_headings + "#\n\n",
             "display=[" + twenty_dumped + "] entries=[]"},
            {"20 entries of one line each", HEADER + repeat("D:d\nL:x\n", 20),
             "display=[" + repeat(R"("  d",)", 19) + R"("  d"] entries=[)" +
                 R"(0->"x",1->"x",2->"x",3->"x",4->"x",5->"x",6->"x",7->"x",8->"x",9->"x",)"
                 R"(10->"x",11->"x",12->"x",13->"x",14->"x",15->"x",16->"x",17->"x",18->"x",19->"x"])"},
        },
        describe_contents);
}

// A file of exactly the limit reads: "#" plus limit-1 x's is limit characters. One more is a fault
// on the line holding the first character past it, so limit+1 newlines fault on line limit+1.
TEST(ContentsReader, HoldsTheWholeFileToItsLimit)
{
    // Cast once, because chars takes an int and the limit also goes into the expected reason text.
    const int limit = static_cast<int>(MAX_CONTENTS_CHARS);
    const std::string too_long = "file is longer than " + std::to_string(limit) + " characters";
    // In the last case the 6-byte header and the comment line of limit-8 bytes leave the limit
    // inside the following description, and that line reports only the file-length fault.
    check_reader_cases(
        {
            {"a comment line that fills the file to the limit", "#" + chars(limit - 1, 'x'),
             "display=[] entries=[]"},
            {"a comment line one past the limit", "#" + chars(limit, 'x'), "line 1: " + too_long},
            {"empty lines to the limit", chars(limit, '\n'), "display=[] entries=[]"},
            {"empty lines one past the limit: the line that passes it", chars(limit + 1, '\n'),
             "line " + std::to_string(limit + 1) + ": " + too_long},
            {"a page whose comment runs past the limit inside an entry",
             HEADER + "D:a\n#" + chars(limit, 'x') + "\nL:x\n", "line 3: " + too_long},
            {"a description line that the limit cuts off is no other fault",
             HEADER + "#" + chars(limit - 10, 'x') + "\nD:" + chars(40, 'd') + "\nL:x\n",
             "line 3: " + too_long},
        },
        describe_contents);
}

// The file may end without a line end after a heading, a link or a comment, but not inside a
// header or description line. An entry whose description ended properly but has no link is no
// fault: it dumps as (no link).
TEST(ContentsReader, EndsOnlyWhereALineMayEnd)
{
    check_reader_cases(
        {
            {"heading without a line end", HEADER + "H:last", R"(display=["last"] entries=[])"},
            {"empty heading at the end of the file", HEADER + "H:", R"(display=[""] entries=[])"},
            {"link without a line end", HEADER + "D:a\nL:x", R"(display=["  a"] entries=[0->"x"])"},
            {"empty link at the end of the file", HEADER + "D:a\nL:", R"(display=["  a"] entries=[0->""])"},
            {"header without a line end", "C:1 2", "line 1: file ends inside a header line"},
            {"empty header at the end of the file", "C:", "line 1"},
            {"description without a line end", HEADER + "D:a", "line 2: file ends inside a description line"},
            {"entry cut off before its link", HEADER + ENTRY + "D:b\nD:c\n",
             R"(display=["  about","  b","  c"] entries=[0->"about",1->(no link)])"},
            {"the only entry cut off before its link", HEADER + "H:h\nD:a\n# c\n",
             R"(display=["h","  a"] entries=[1->(no link)])"},
            {"comment without a line end", HEADER + ENTRY + "# end", R"(display=["  about"] entries=[0->"about"])"},
        },
        describe_contents);
}

// NUL ends the stored text, but the length check still counts what follows it: "ab", the NUL and
// 72 h's make 75 bytes and pass, 73 h's make 76 and fail. LF, CR LF and a lone CR each end one
// line.
TEST(ContentsReader, ReadsOddInput)
{
    check_reader_cases(
        {
            {"NUL ends the stored heading", HEADER + "H:ab\0cd\n"s, R"(display=["ab"] entries=[])"},
            {"text after NUL counts: 75 in all", HEADER + "H:ab\0"s + chars(72, 'h') + "\n",
             R"(display=["ab"] entries=[])"},
            {"text after NUL counts: 76 in all", HEADER + "H:ab\0"s + chars(73, 'h') + "\n", "line 2"},
            {"NUL ends the link name that is checked", HEADER + "D:d\nL:x.ifo\0.txt\n"s,
             R"(display=["  d"] entries=[0->"x.ifo"])"},
            {"NUL ends a description", HEADER + "D:d\0e\nL:x\n"s, R"(display=["  d"] entries=[0->"x"])"},
            {"0x1A and bytes above 127 are kept", HEADER + "H:\xe9\x1a" "b\xff\n",
             R"(display=["\xe9\x1ab\xff"] entries=[])"},
            {"tab inside a text is kept", HEADER + "H:a\tb\n", R"(display=["a\x09b"] entries=[])"},
            {"CR LF line ends", "C:1 2\r\nH:h\r\nD:a\r\nL:x\r\n", R"(display=["h","  a"] entries=[1->"x"])"},
            {"lone CR line ends", "C:1 2\rH:h\rD:a\rL:x\r", R"(display=["h","  a"] entries=[1->"x"])"},
            {"CR CR LF is two line ends", "C:\r\r\nH:h\r\r\n", R"(display=["h"] entries=[])"},
            {"fault line counts CR LF pairs once", "C:\r\n\r\nH:a\r\nC:\r\n", "line 4: second header line"},
            {"fault line counts lone CRs", "C:\r\rH:a\rC:\r", "line 4"},
            {"description ended by CR at the end of the file", HEADER + "D:a\r",
             R"(display=["  a"] entries=[0->(no link)])"},
        },
        describe_contents);
}

TEST(ContentsReader, RecordsTheFileLineOfEachLink)
{
    // The lines are counted as "# c"=1, "C:"=2, "D:a"=3, "L:x"=4, empty=5, "H:h"=6, "D:b" (lone
    // CR)=7, "D:c"=8 and "L:y"=9, so link_line must be the file line of each "L:".
    const contents_page page =
        read_from_memory("# c\r\nC:\r\nD:a\r\nL:x\r\n\r\nH:h\r\nD:b\rD:c\nL:y", read_contents_page);
    // With a fault the entries would not be checked, so stop here and show the reason.
    ASSERT_TRUE(is_good(page.fault)) << page.fault.reason;
    std::vector<int> link_lines;
    for (const contents_entry &entry : page.entries)
        link_lines.push_back(entry.link_line);
    EXPECT_EQ((std::vector<int>{4, 9}), link_lines);
}

// Read to the end for a checker: every fault as "line:column reason", and the
// links that the checker follows, those of a bad page too.
std::string describe_every_fault(const std::string &bytes)
{
    // read_contents_page_to_end keeps reading after a fault and collects every one in page.faults,
    // joined here with " | " ahead of the links.
    const contents_page page = read_from_memory(bytes, read_contents_page_to_end);
    std::string out;
    for (const page_fault &fault : page.faults)
        out += std::to_string(fault.line) + ":" + std::to_string(fault.column) + " " + fault.reason + " | ";
    out += "links=[";
    bool first = true;
    for (const contents_entry &entry : page.entries) {
        // Entries with no link are left out, and so, as the cases show, is an entry whose link
        // names no page kind.
        if (!has_link(entry))
            continue;
        out += (first ? "" : ",") + quote(entry.link);
        first = false;
    }
    return out + "]";
}

// Column 1 is the kind letter and column 2 is where ':' was missing. A text over its limit is
// reported at the first character past it: "H:" plus 93 h's gives column 2+75+1=78, and the
// over-long link is kept cut to its first 19 characters. A whole-page fault has column 0, and
// "D:ab" ending the file gives column 5, one past its last byte.
TEST(ContentsReader, ReadToTheEndReportsEveryFaultWithoutFollowOnFaults)
{
    // The tail shared by every "line starts with" reason.
    const std::string kinds = R"(; expected "#", "C:", "H:", "D:", "L:" or an empty line)";
    const struct {
        const char *name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"a good page has no fault", HEADER + ENTRY, R"(links=["about"])"},
        {"a kind letter in lower case is that kind: its link still closes the entry",
         HEADER + "d:Intro\nL:intro\nD:b\nL:x\n", "2:1 line starts with 'd'" + kinds + R"( | links=["intro","x"])"},
        {"a left-out header line is one fault", "H:Topics\nD:a\nL:x\n",
         R"(1:1 heading before any "C:" header line; a contents page needs one first | links=["x"])"},
        {"a heading inside an entry leaves the entry open for its link", HEADER + "D:a\nH:b\nL:x\nD:c\nL:y\n",
         R"(3:1 heading inside an entry, before its link line | links=["x","y"])"},
        {"a second header is passed over", HEADER + "C:\nD:a\nL:x\n", R"(2:1 second header line | links=["x"])"},
        {"a link with no description closes an entry of its own", HEADER + ENTRY + "L:y\nD:b\nL:z\n",
         R"(4:1 link line with no description before it | links=["about","y","z"])"},
        {"a mistyped ':' still leaves the text after it", HEADER + "D a\nL:x\nD:b\nL combat\n",
         R"(2:2 'D' is not followed by ':' | 5:2 'L' is not followed by ':' | links=["x","combat"])"},
        {"each text over its limit, with its whole length, at the first character past the limit",
         "C:" + chars(80, '1') + "\nH:" + chars(93, 'h') + "\nD:" + chars(60, 'd') + "\nL:" + chars(25, 'l') + "\n",
         "1:82 header is 80 characters; at most 79 | 2:78 heading is 93 characters; at most 75 | "
         "3:62 description is 60 characters; at most 59 | 4:22 link is 25 characters; at most 19 | links=[" +
             quote(chars(19, 'l')) + "]"},
        {"one fault a line: the first", HEADER + "h:" + chars(80, 'h') + "\nH:" + chars(76, 'h') + "\n",
         "2:1 line starts with 'h'" + kinds + " | 3:78 heading is 76 characters; at most 75 | links=[]"},
        {"a line of no kind is passed over", HEADER + " H:x\nD:a\nL:x\n",
         "2:1 line starts with byte 0x20" + kinds + R"( | links=["x"])"},
        {"too many display lines is said once, and the links after them are read",
         HEADER + repeat("H:h\n", 21) + "H:h\nD:a\nL:x\n",
         R"(22:0 more than 20 display lines | links=["x"])"},
        {"a link that names no page kind closes its entry, with no link to follow", HEADER + "D:a\nL:a.txt\nD:b\nL:b\n",
         R"(3:3 link "a.txt" names no page kind; give no extension, ".ifo" or ".cts" | links=["b"])"},
        {"the file ends inside a description", HEADER + ENTRY + "D:ab",
         R"(4:5 file ends inside a description line | links=["about"])"},
    };
    // Each case is checked three ways: the full list, then whether the one-fault reader stops on
    // the line of the first collected fault.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, describe_every_fault(row.bytes));
        // The viewer's fault is the first of them, on the same line.
        const contents_page first = read_from_memory(row.bytes, read_contents_page);
        const contents_page every = read_from_memory(row.bytes, read_contents_page_to_end);
        EXPECT_EQ(first.fault.line, every.fault.line);
        // A good page collects no faults, and its fault line must then be 0.
        EXPECT_EQ(every.faults.empty() ? 0 : every.faults.front().line, every.fault.line);
    }
}

TEST(ContentsReader, ReadToTheEndStopsWhereAFileHoldsNoPage)
{
    // A line past MAX_COUNTED_LINE is not measured to its end, so its reason says "more than" and
    // the over-long heading on the next line is never reported.
    const std::string huge_line = HEADER + "H:" + chars(MAX_COUNTED_LINE + 10, 'h') + "\nH:" + chars(76, 'h') + "\n";
    EXPECT_EQ("2:78 heading is more than 65536 characters; at most 75 | links=[]", describe_every_fault(huge_line));
    // Past the file's limit nothing counts, not even a line that it cuts short.
    const std::string huge_file = HEADER + "D:a\nL:x\n" + "#" + chars(MAX_CONTENTS_CHARS, 'c') + "\nD:b";
    // The link "x" read before the cut is still listed, and the cut "D:b" gives no "file ends
    // inside a description" fault.
    EXPECT_EQ("4:0 file is longer than 1048576 characters | links=[\"x\"]", describe_every_fault(huge_file));
}

}  // namespace
