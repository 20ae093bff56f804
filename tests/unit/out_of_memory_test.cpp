// Both page readers short of memory: every heap allocation that fails ends the read in the
// fault "out of memory" on a line of the file, and with enough allocations the page reads as
// it does with no limit at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "allocation_limit.h"
#include "contents_reader.h"
#include "info_reader.h"
#include "reader_test_support.h"

namespace {

// What a read came to: its fault, and everything the page holds, as text.
struct outcome {
    page_fault fault;
    std::vector<std::string> held; // an info page's lines; a contents page's display lines
    std::string whole;             // every part of the page, to compare with a read in full
};

constexpr int NO_LIMIT = -1;

// Each reads the page with at most ALLOWED allocations (NO_LIMIT: any number), then sums up
// what it holds with no limit.
outcome read_info(std::FILE *stream, int allowed)
{
    info_page page;
    {
        allocation_limit limit(allowed);
        page = read_info_page(stream);
    }
    std::string whole;
    for (const std::string &line : page.lines)
        whole += quote(line) + ",";
    return {page.fault, page.lines, whole};
}

outcome read_contents(std::FILE *stream, int allowed)
{
    contents_page page;
    {
        allocation_limit limit(allowed);
        page = read_contents_page(stream);
    }
    std::string whole;
    std::vector<std::string> held;
    for (const display_line &line : page.display) {
        whole += quote(line.text) + ",";
        held.push_back(line.text);
    }
    for (const contents_entry &entry : page.entries)
        whole += std::to_string(entry.first_row) + "->" + quote(entry.link) + "@" +
                 std::to_string(entry.link_line) + ",";
    return {page.fault, held, whole};
}

TEST(ReadersShortOfMemory, FailAtEveryAllocationWithAFaultOnTheLineBeingRead)
{
    // Texts long enough that they grow on the heap while they are read.
    const std::string text(40, 't');
    struct {
        const char *name;
        std::string bytes;
        std::function<outcome(std::FILE *, int)> read;
        const char *line_rule;
        std::function<bool(const outcome &)> line_is_right;
    } cases[] = {
        {"an info page", "title\n" + repeat(text + "\n", 6) + "end", read_info,
         "the lines before the failing one are kept; page line k is file line k + 2",
         [](const outcome &o) { return o.fault.line == int(o.held.size()) + 2; }},
        {"a contents page",
         "C:1 2\n" + repeat("H:" + text + "\nD:" + text + "\nD:" + text + "\nL:x.ifo\n", 4),
         read_contents, "a line of the file's 17",
         [](const outcome &o) { return o.fault.line >= 1 && o.fault.line <= 17; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole =
            read_from_memory(c.bytes, [&](std::FILE *stream) { return c.read(stream, NO_LIMIT); }).whole;
        int allowed = 0;
        for (;; ++allowed) {
            ASSERT_LT(allowed, 1000) << "the page never read whole";
            SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
            const outcome read = read_from_memory(
                c.bytes, [&](std::FILE *stream) { return c.read(stream, allowed); });
            if (is_good(read.fault)) {
                EXPECT_EQ(whole, read.whole);
                break;
            }
            EXPECT_EQ("out of memory", read.fault.reason);
            EXPECT_TRUE(c.line_is_right(read)) << "fault on line " << read.fault.line << "; "
                                               << c.line_rule;
        }
        EXPECT_GT(allowed, 0) << "no allocation ever failed";
    }
}

}  // namespace
