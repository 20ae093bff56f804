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
    for (const std::string &line : page.display) {
        FUZZ_CHECK(line.size() <= MAX_HEADING_TEXT);
        FUZZ_CHECK(line.find('\0') == std::string::npos);
    }
    for (int k = 0; k < entries; ++k) {
        const contents_entry &entry = page.entries[k];
        const int row = entry.first_row;
        FUZZ_CHECK(row >= 0 && row < display);
        FUZZ_CHECK(k == 0 || row > page.entries[k - 1].first_row);
        FUZZ_CHECK(page.display[row].starts_with("  "));  // the marker's blank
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const contents_page page = read_from_bytes(bytes);
    check_contents_page(page, count_line_ends(bytes));
    // A page written with CR LF line ends reads as the same page with LF.
    if (auto twin = make_crlf_twin(bytes))
        FUZZ_CHECK(is_same_read(read_from_bytes(*twin), page));
    return 0;
}
