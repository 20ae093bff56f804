// The checker and the viewer on the same page files: the checker calls a page
// bad exactly when the viewer shows the error page for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check_tree.h"
#include "harness.h"

using namespace tarvelhelp;

#ifndef READER_CORPUS
#error "READER_CORPUS must name the readers' saved page files"
#endif

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

const std::string ERROR_TEXT = "The requested help file is either bad or missing.";
const std::string FRAME_BOTTOM = " +" + std::string(76, '-') + "+";  // screen row 22
constexpr int ERROR_ROW = 9;                                        // window row 8

enum class verdict { good, bad };

std::string show(verdict v) { return v == verdict::good ? "good" : "bad"; }

struct page_case {
    std::string name;
    std::string extension;  // ".ifo" or ".cts"
    std::string bytes;
};

// A help tree whose one menu entry leads to the page.
void write_tree(const screen::temp_dir &dir, const page_case &page)
{
    const std::string link = "page" + page.extension;
    dir.write_file("help/contents.cts", "C:1 0\nD:The page under test\nL:" + link + "\n");
    dir.write_file("help/usehelp.ifo", "Using help\n");
    dir.write_file("help/" + link, page.bytes);
}

// The checker's word on the page, as the link to it from "contents" reports it.
verdict check_page(const screen::temp_dir &dir, const page_case &page)
{
    const std::string link = "page" + page.extension;
    const tree_report report = check_help_tree(dir.path() + "/help");
    const std::string link_fault = dir.path() + "/help/contents.cts:3:3: error: link \"" + link + "\": page is bad";
    const bool bad = std::any_of(report.lines.begin(), report.lines.end(),
                                 [&](const std::string &line) { return line.starts_with(link_fault); });
    return bad ? verdict::bad : verdict::good;
}

// The viewer's word on the page: the error page, or the page itself. Either
// one draws the whole frame in one refresh, top row first.
verdict view_page(const screen::temp_dir &dir, const page_case &page)
{
    screen::session viewer(dir.path(), {"page" + page.extension});
    EXPECT_ROW(viewer, 22, FRAME_BOTTOM);
    const bool bad = viewer.row_text(ERROR_ROW).find(ERROR_TEXT) != std::string::npos;
    viewer.send(" ");
    EXPECT_EQ(exited_with(0), viewer.wait_exit());
    return bad ? verdict::bad : verdict::good;
}

std::vector<page_case> read_corpus()
{
    std::vector<page_case> pages;
    for (const char *kind : {"info", "contents"}) {
        for (const fs::directory_entry &entry : fs::directory_iterator(fs::path(READER_CORPUS) / kind)) {
            std::ifstream in(entry.path(), std::ios::binary);
            pages.push_back({entry.path().filename().string(), entry.path().extension().string(),
                             std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
        }
    }
    std::sort(pages.begin(), pages.end(), [](const page_case &a, const page_case &b) { return a.name < b.name; });
    return pages;
}

TEST(CheckerAgreesWithViewer, OnEverySavedReaderFile)
{
    const std::vector<page_case> pages = read_corpus();
    ASSERT_FALSE(pages.empty()) << "no page files under " << READER_CORPUS;
    for (const page_case &page : pages) {
        SCOPED_TRACE(page.name);
        if (page.extension != ".ifo" && page.extension != ".cts")
            continue;
        screen::temp_dir dir;
        write_tree(dir, page);
        EXPECT_EQ(show(view_page(dir, page)), show(check_page(dir, page)));
    }
}

// Files on both sides of every limit, with the verdict they must get, so that
// neither side can agree with the other by being wrong the same way.
TEST(CheckerAgreesWithViewer, OnEachSideOfTheLimits)
{
    const std::string first = "Title\n";
    const struct {
        page_case page;
        verdict expected;
    } cases[] = {
        {{"info: 75 characters", ".ifo", first + std::string(75, 'x') + "\n"}, verdict::good},
        {{"info: 76 characters", ".ifo", first + std::string(76, 'x') + "\n"}, verdict::bad},
        {{"info: a long first line is passed over", ".ifo", std::string(79, 'f') + "\nshort\n"}, verdict::good},
        {{"info: a NUL still counts against the limit", ".ifo", first + "a\0"s + std::string(74, 'x')},
         verdict::bad},
        {{"info: an empty file", ".ifo", ""}, verdict::good},
        {{"contents: heading of 75", ".cts", "C:1 0\nH:" + std::string(75, 'h') + "\n"}, verdict::good},
        {{"contents: heading of 76", ".cts", "C:1 0\nH:" + std::string(76, 'h') + "\n"}, verdict::bad},
        {{"contents: description of 59", ".cts", "C:1 0\nD:" + std::string(59, 'd') + "\nL:x\n"},
         verdict::good},
        {{"contents: description of 60", ".cts", "C:1 0\nD:" + std::string(60, 'd') + "\nL:x\n"},
         verdict::bad},
        {{"contents: link of 19", ".cts", "C:1 0\nD:d\nL:" + std::string(19, 'l') + "\n"}, verdict::good},
        {{"contents: link of 20", ".cts", "C:1 0\nD:d\nL:" + std::string(20, 'l') + "\n"}, verdict::bad},
        {{"contents: link with another extension", ".cts", "C:1 0\nD:d\nL:x.txt\n"}, verdict::bad},
        {{"contents: description ends with the file", ".cts", "C:1 0\nD:d"}, verdict::bad},
        {{"contents: link ends with the file", ".cts", "C:1 0\nD:d\nL:x"}, verdict::good},
        {{"contents: heading before the header", ".cts", "H:h\nC:1 0\n"}, verdict::bad},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.page.name);
        screen::temp_dir dir;
        write_tree(dir, row.page);
        EXPECT_EQ(show(row.expected), show(view_page(dir, row.page)));
        EXPECT_EQ(show(row.expected), show(check_page(dir, row.page)));
    }
}

}  // namespace
