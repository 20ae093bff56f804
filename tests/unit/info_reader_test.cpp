// Unit tests of the info reader: page bytes in, page lines or a fault out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info_reader.h"
#include "reader_test_support.h"

using namespace tarvelhelp;

namespace {

using namespace std::string_literals;

// "lines=N [...]" with every line quoted. A page of more than ten lines shows
// its first and last three, which pin where it starts and where it ends.
std::string dump_info(const info_page &page)
{
    const int count = static_cast<int>(page.lines.size());
    std::string out = "lines=" + std::to_string(count) + " [";
    for (int i = 0; i < count; ++i) {
        // With more than ten lines, only indexes 0 to 2 and the last three are shown. For 12
        // lines, indexes 3 to 8 are skipped and ",..." is added once, at index 3. The next shown
        // line brings its own comma, which gives ["1","2","3",...,"398","399","400"].
        if (count > 10 && i >= 3 && i < count - 3) {
            if (i == 3)
                out += ",...";
            continue;
        }
        // Only the first shown line goes without a leading comma, so the list has commas between
        // items and none at its ends.
        out += (i == 0 ? "" : ",") + quote(page.lines[i]);
    }
    return out + "]";
}

std::string describe_info(const std::string &bytes, std::string_view expected)
{
    info_page page = read_from_memory(bytes, read_info_page);
    return describe_result(page.fault, dump_info(page), expected);
}

std::string chars(int count, char c) { return std::string(count, c); }

// The dump of a page of COUNT lines, given as QUOTED_LINES already quoted and joined.
std::string lines_dump(int count, const std::string &quoted_lines)
{
    // Builds the dump by hand for cases whose lines are too long to write out, such as chars(75,
    // 'x').
    return "lines=" + std::to_string(count) + " [" + quoted_lines + "]";
}

TEST(InfoReader, PassesOverTheFirstLine)
{
    const std::string first80 = chars(80, 'f');
    check_reader_cases(
        {
            {"79 characters and a line end", chars(79, 'f') + "\nA", R"(lines=1 ["A"])"},
            {"80 characters and a line end: empty first page line", first80 + "\nA", R"(lines=2 ["","A"])"},
            {"90 characters: the last 10 are the first page line", first80 + "0123456789\nA",
             R"(lines=2 ["0123456789","A"])"},
            {"155 characters: 75 left is a page line", first80 + chars(75, 'y') + "\nA",
             lines_dump(2, quote(chars(75, 'y')) + R"(,"A")")},
            {"156 characters: 76 left is too long", first80 + chars(76, 'y') + "\nA",
             "line 1: line is 76 characters; at most 75"},
            {"80 characters and the end of the file", first80, R"(lines=1 [""])"},
            {"NUL and bytes above 127 in the first line", "t\0\xff\x1a\nA"s, R"(lines=1 ["A"])"},
        },
        describe_info);
}

// Up to 79 characters the fault gives the exact length. From 80 on it says "80 characters or
// more", so a 200-character line reads the same as an 80-character one.
TEST(InfoReader, HoldsPageLinesTo75Characters)
{
    // Two-byte UTF-8 repeated 38 times is 76 bytes, one over the limit although it is 38
    // characters.
    check_reader_cases(
        {
            {"75 characters", "t\n" + chars(75, 'x') + "\nB", lines_dump(2, quote(chars(75, 'x')) + R"(,"B")")},
            {"75 characters at the end of the file", "t\n" + chars(75, 'x'), lines_dump(1, quote(chars(75, 'x')))},
            {"76 characters", "t\nA\n" + chars(76, 'x') + "\nB", "line 3: line is 76 characters; at most 75"},
            {"76 characters at the end of the file", "t\n" + chars(76, 'x'), "line 2"},
            {"79 characters", "t\n" + chars(79, 'x') + "\n", "line 2: line is 79 characters; at most 75"},
            {"80 characters", "t\n" + chars(80, 'x') + "\n", "line 2: line is 80 characters or more; at most 75"},
            {"200 characters", "t\nA\nB\n" + chars(200, 'x') + "\nC", "line 4: line is 80 characters or more; at most 75"},
            {"empty lines count as file lines", "t\n\n\n" + chars(76, 'x'), "line 4"},
            {"the limit counts bytes, not characters", "t\n" + repeat("\xc3\xa9", 38), "line 2"},
        },
        describe_info);
}

// CR LF, a lone CR and LF each end one line. In CR CR LF, the first CR ends a line and CR LF ends
// the next, an empty one. A NUL ends the stored text, but the bytes after it still count toward
// 75: "ab", NUL and 72 'x' make 75; 73 'x' make 76.
TEST(InfoReader, ReadsOddInput)
{
    check_reader_cases(
        {
            {"empty file: one empty page line", "", R"(lines=1 [""])"},
            {"only the first line", "title", R"(lines=1 [""])"},
            {"only the first line and its line end", "title\n", R"(lines=1 [""])"},
            {"final line end: empty last line", "t\nA\nB\n", R"(lines=3 ["A","B",""])"},
            {"no final line end", "t\nA\nB", R"(lines=2 ["A","B"])"},
            {"empty lines are page lines", "t\n\nA\n\n\nB", R"(lines=5 ["","A","","","B"])"},
            {"CR LF line ends", "t\r\nA\r\n\r\nB", R"(lines=3 ["A","","B"])"},
            {"lone CR line ends", "t\rA\r\rB", R"(lines=3 ["A","","B"])"},
            {"mixed line ends", "t\r\nA\r\rB\n", R"(lines=4 ["A","","B",""])"},
            {"CR CR LF is two line ends", "t\nA\r\r\nB", R"(lines=3 ["A","","B"])"},
            {"CR at the end of the file", "t\nA\r", R"(lines=2 ["A",""])"},
            {"NUL ends the stored text", "t\nab\0cd\nB"s, R"(lines=2 ["ab","B"])"},
            {"NUL first", "t\n\0cd"s, R"(lines=1 [""])"},
            {"text after NUL counts: 75 in all", "t\nab\0"s + chars(72, 'x'), R"(lines=1 ["ab"])"},
            {"text after NUL counts: 76 in all", "t\nab\0"s + chars(73, 'x'), "line 2: line is 76 characters; at most 75"},
            {"0x1A is an ordinary character", "t\na\x1a" "b\n\x1a", R"(lines=2 ["a\x1ab","\x1a"])"},
            {"bytes above 127 are kept", "t\n\xe9t\xc3\xa9\xff", R"(lines=1 ["\xe9t\xc3\xa9\xff"])"},
            {"tab and form feed are kept", "t\na\tb\f", R"(lines=1 ["a\x09b\x0c"])"},
        },
        describe_info);
}

TEST(InfoReader, HoldsAtMost400PageLines)
{
    check_reader_cases(
        {
            {"400 lines, no final line end", "t\n" + numbered_lines(1, 399) + "400",
             R"(lines=400 ["1","2","3",...,"398","399","400"])"},
            {"399 lines and a final line end make 400", "t\n" + numbered_lines(1, 399),
             R"(lines=400 ["1","2","3",...,"398","399",""])"},
            {"400 lines and a final line end make 401", "t\n" + numbered_lines(1, 400),
             "line 402: page has more than 400 lines"},
            {"401 lines, no final line end", "t\n" + numbered_lines(1, 400) + "401", "line 402"},
            {"the first line over is named", "t\n" + numbered_lines(1, 500), "line 402"},
            {"after an 80-character first line, page lines start on file line 1",
             chars(80, 'f') + "\n" + numbered_lines(1, 399) + "400", "line 401"},
        },
        describe_info);
}

TEST(InfoReader, BadLineKeepsOnlyTheLinesBeforeIt)
{
    const info_page page =
        read_from_memory("title\n" + numbered_lines(1, 299) + chars(76, 'x') + "\nnever read\n", read_info_page);
    EXPECT_EQ(301, page.fault.line);
    EXPECT_EQ("line is 76 characters; at most 75", page.fault.reason);
    // Only the page lines before the bad one are kept, numbers 1 to 299; the bad line is not among
    // them.
    ASSERT_EQ(299u, page.lines.size());
    EXPECT_EQ("1", page.lines.front());
    EXPECT_EQ("299", page.lines.back());
}

// Read to the end for a checker: every fault as "line:column reason".
std::string describe_every_fault(const std::string &bytes)
{
    // read_info_page_to_end goes on past faults and collects each of them in page.faults, not only
    // the first in page.fault.
    const info_page page = read_from_memory(bytes, read_info_page_to_end);
    std::string out;
    for (const page_fault &fault : page.faults)
        out += (out.empty() ? "" : " | ") + std::to_string(fault.line) + ":" + std::to_string(fault.column) +
               " " + fault.reason;
    // "good" stands for a read that found no fault, so every case yields a non-empty string.
    return out.empty() ? "good" : out;
}

TEST(InfoReader, ReadToTheEndReportsEveryLongLine)
{
    const struct {
        const char *name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"a good page", "t\n" + chars(75, 'x') + "\n", "good"},
        {"every long line, each with its whole length",
         "t\n" + chars(76, 'x') + "\nshort\n" + chars(200, 'x') + "\n" + chars(80, 'x'),
         "2:76 line is 76 characters; at most 75 | 4:76 line is 200 characters; at most 75 | "
         "5:76 line is 80 characters; at most 75"},
        {"too many lines is said once, long lines after it still are",
         "t\n" + numbered_lines(1, 419) + chars(76, 'x') + "\n" + numbered_lines(421, 450),
         "402:0 page has more than 400 lines | 421:76 line is 76 characters; at most 75"},
        {"a line that holds no text ends reading",
         "t\n" + chars(MAX_COUNTED_LINE + 5, '\0') + "\n" + chars(76, 'x'),
         "2:76 line is more than 65536 characters; at most 75"},
    };
    // Each case is also read by read_info_page, to check that both readers agree up to the first
    // fault.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, describe_every_fault(row.bytes));
        // The viewer's fault is the first of them, on the same line, and
        // the lines before it are the same.
        const info_page first = read_from_memory(row.bytes, read_info_page);
        const info_page every = read_from_memory(row.bytes, read_info_page_to_end);
        // The viewer's single fault must fall on the same line as the first fault that the read to
        // the end collects.
        EXPECT_EQ(first.fault.line, every.fault.line);
        EXPECT_EQ(first.lines, every.lines);
    }
}

TEST(InfoReader, TellsWhenTheFirstLineWasCut)
{
    // A 79-character first line fits under 80 with its "\n", so nothing is marked cut.
    EXPECT_FALSE(read_from_memory(chars(79, 'f') + "\nA", read_info_page).first_line_cut);
    // At 80 characters the line end is read as the end of an empty first page line.
    const info_page at_limit = read_from_memory(chars(80, 'f') + "\nA", read_info_page);
    EXPECT_TRUE(at_limit.first_line_cut);
    EXPECT_EQ((std::vector<std::string>{"", "A"}), at_limit.lines);
    const info_page cut = read_from_memory(chars(81, 'f') + "\nA", read_info_page);
    EXPECT_TRUE(cut.first_line_cut);
    EXPECT_EQ((std::vector<std::string>{"f", "A"}), cut.lines);
}

}  // namespace
