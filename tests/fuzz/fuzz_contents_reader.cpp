// Fuzz target for the contents page reader: any bytes give a page or a
// fault, never a crash, and a good page keeps the shape the menu relies on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "contents_reader.h"
#include "fuzz_support.h"
#include "page_name.h"

using namespace tarvelhelp;

namespace {

contents_page read_from_bytes(std::string bytes)
{
    auto stream = open_memory_stream(bytes);
    return read_contents_page(stream.get());
}

// The menu draws display line i on row i + 1, marks row first_row + 1 of
// entry k and opens its link: each must stay inside the page area and its tables.
void check_good_page(const contents_page &page)
{
    const int display = static_cast<int>(page.display.size());
    const int entries = static_cast<int>(page.entries.size());
    FUZZ_CHECK(display <= MAX_DISPLAY_LINES);
    for (const display_line &line : page.display) {
        FUZZ_CHECK(line.text.size() <= MAX_HEADING_TEXT);
        FUZZ_CHECK(line.text.find('\0') == std::string::npos);
    }
    for (int k = 0; k < entries; ++k) {
        const contents_entry &entry = page.entries[k];
        const int row = entry.first_row;
        FUZZ_CHECK(row >= 0 && row < display);
        FUZZ_CHECK(k == 0 || row > page.entries[k - 1].first_row);
        FUZZ_CHECK(page.display[row].description && page.display[row].text.starts_with("  "));  // the marker's blank
        // Every entry but the last has its link; the file may end before the last one's.
        FUZZ_CHECK(has_link(entry) || k == entries - 1);
        if (!has_link(entry)) {
            FUZZ_CHECK(entry.link.empty());
            continue;
        }
        FUZZ_CHECK(entry.link.size() <= MAX_LINK_TEXT);
        FUZZ_CHECK(entry.link.find('\0') == std::string::npos);
        FUZZ_CHECK(is_page_name_kind_ok(entry.link));
    }
    FUZZ_CHECK(page.fault.reason.empty());
}

void check_contents_page(const contents_page &page, int line_ends)
{
    if (is_good(page.fault)) {
        check_good_page(page);
    } else {
        FUZZ_CHECK(page.display.size() <= MAX_DISPLAY_LINES);  // the 21st is never kept
        FUZZ_CHECK(page.fault.line >= 1);
        FUZZ_CHECK(page.fault.line <= line_ends + 1);
        FUZZ_CHECK(!page.fault.reason.empty());
    }
}

bool is_same_entry(const contents_entry &a, const contents_entry &b)
{
    return a.first_row == b.first_row && a.link == b.link && a.link_line == b.link_line;
}

bool is_same_read(const contents_page &a, const contents_page &b)
{
    return a.display == b.display &&
           std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(), is_same_entry) &&
           a.fault.line == b.fault.line && a.fault.reason == b.fault.reason;
}

// Read on past its faults, the file is good or bad as the viewer finds it, a
// good one the same page, and its first fault on the viewer's line; one fault
// a line at most, in file order.
void check_read_to_end(std::string bytes, const contents_page &page, int line_ends)
{
    auto stream = open_memory_stream(bytes);
    const contents_page whole = read_contents_page_to_end(stream.get());
    FUZZ_CHECK(is_good(whole.fault) == is_good(page.fault));
    FUZZ_CHECK(whole.faults.empty() == is_good(page.fault));
    if (is_good(page.fault)) {
        FUZZ_CHECK(is_same_read(whole, page));
        return;
    }
    FUZZ_CHECK(whole.fault.line == page.fault.line);
    FUZZ_CHECK(whole.fault.line == whole.faults.front().line);
    for (std::size_t k = 0; k < whole.faults.size(); ++k) {
        FUZZ_CHECK(whole.faults[k].line >= 1 && whole.faults[k].line <= line_ends + 1);
        FUZZ_CHECK(k == 0 || whole.faults[k].line > whole.faults[k - 1].line);
        FUZZ_CHECK(!whole.faults[k].reason.empty());
    }
    for (const contents_entry &entry : whole.entries)
        FUZZ_CHECK(!has_link(entry) || (entry.link_line >= 1 && entry.link_line <= line_ends + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const contents_page page = read_from_bytes(bytes);
    check_contents_page(page, count_line_ends(bytes));
    check_read_to_end(bytes, page, count_line_ends(bytes));
    // A page written with CR LF line ends reads as the same page with LF.
    if (auto twin = make_crlf_twin(bytes))
        FUZZ_CHECK(is_same_read(read_from_bytes(*twin), page));
    return 0;
}
