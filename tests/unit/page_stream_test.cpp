// Unit tests of the page stream: CR LF folded to one LF, every other byte as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_stream.h"
#include "reader_test_support.h"

using namespace tarvelhelp;

namespace {

using namespace std::string_literals;

// Everything the page stream delivers up to its end, quoted. The end must
// stay the end: readers call again after meeting it (a CR peeks past it).
std::string read_all_chars(std::FILE *stream)
{
    std::string chars;
    for (int c; (c = read_page_char(stream)) != EOF;)
        chars += static_cast<char>(c);
    EXPECT_EQ(EOF, read_page_char(stream)) << "a read after the end met something";
    return quote(chars);
}

TEST(PageStream, FoldsOnlyCrLfPairs)
{
    struct stream_case {
        const char *name;
        std::string bytes;
        std::string expected;  // quoted characters delivered
    };
    const std::vector<stream_case> cases = {
        {"empty file", "", R"("")"},
        {"LF", "a\nb\n", R"("a\nb\n")"},
        {"CR LF", "a\r\nb\r\n", R"("a\nb\n")"},
        {"lone CR", "a\rb", R"("a\rb")"},
        {"CR at the end of the file", "a\r", R"("a\r")"},
        {"only a CR", "\r", R"("\r")"},
        {"CR CR LF is a CR, then a folded pair", "a\r\r\nb", R"("a\r\nb")"},
        {"LF CR is not a pair", "a\n\rb", R"("a\n\rb")"},
        {"CR LF CR LF", "\r\n\r\n", R"("\n\n")"},
        {"CR before NUL keeps the NUL", "a\r\0b"s, R"("a\r\x00b")"},
        {"CR before a byte above 127 keeps the byte", "\r\xff\xe9", R"("\r\xff\xe9")"},
        {"NUL, 0x1A and bytes above 127 are ordinary", "a\0\x1a" "b\x80\xff"s, R"("a\x00\x1ab\x80\xff")"},
    };
    for (const stream_case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, read_from_memory(row.bytes, read_all_chars));
    }
}

}  // namespace
