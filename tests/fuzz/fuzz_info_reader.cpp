// Fuzz target for the info page reader: any bytes give a page or a fault,
// never a crash, and what comes back keeps the limits the pager relies on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "info_reader.h"

using namespace tarvelhelp;

namespace {

info_page read_from_bytes(std::string bytes)
{
    auto stream = open_memory_stream(bytes);
    return read_info_page(stream.get());
}

// No stored line may reach column 76 or hold a NUL (a NUL ends what is kept).
void check_stored_lines(const info_page &page)
{
    FUZZ_CHECK(page.lines.size() <= MAX_INFO_LINES);
    for (const std::string &line : page.lines) {
        FUZZ_CHECK(line.size() <= MAX_INFO_LINE);
        FUZZ_CHECK(line.find('\0') == std::string::npos);
    }
}

void check_info_page(const info_page &page, int line_ends)
{
    check_stored_lines(page);
    if (is_good(page.fault)) {
        // Every line end after the first line starts a page line, and the
        // end of the file always ends one; the first line takes at most one
        // line end with it.
        const int count = static_cast<int>(page.lines.size());
        FUZZ_CHECK(count >= 1);
        FUZZ_CHECK(count == line_ends || count == line_ends + 1);
        FUZZ_CHECK(page.fault.reason.empty());
    } else {
        FUZZ_CHECK(page.fault.line >= 1);
        FUZZ_CHECK(page.fault.line <= line_ends + 1);
        FUZZ_CHECK(!page.fault.reason.empty());
    }
}

bool is_same_read(const info_page &a, const info_page &b)
{
    return a.lines == b.lines && a.fault.line == b.fault.line && a.fault.reason == b.fault.reason;
}

// Read on past its faults, the file is good or bad as the viewer finds it, a
// good one the same page, and its first fault on the viewer's line; the
// faults in file order.
void check_read_to_end(std::string bytes, const info_page &page, int line_ends)
{
    auto stream = open_memory_stream(bytes);
    const info_page whole = read_info_page_to_end(stream.get());
    check_stored_lines(whole);
    FUZZ_CHECK(whole.faults.empty() == is_good(page.fault));
    FUZZ_CHECK(whole.first_line_cut == page.first_line_cut);
    if (is_good(page.fault)) {
        FUZZ_CHECK(is_same_read(whole, page));
        return;
    }
    FUZZ_CHECK(whole.fault.line == page.fault.line);
    FUZZ_CHECK(whole.lines == page.lines);  // what stood before the first fault
    for (std::size_t k = 0; k < whole.faults.size(); ++k) {
        FUZZ_CHECK(whole.faults[k].line >= 1 && whole.faults[k].line <= line_ends + 1);
        FUZZ_CHECK(k == 0 || whole.faults[k].line >= whole.faults[k - 1].line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const info_page page = read_from_bytes(bytes);
    check_info_page(page, count_line_ends(bytes));
    check_read_to_end(bytes, page, count_line_ends(bytes));
    // A page written with CR LF line ends reads as the same page with LF.
    if (auto twin = make_crlf_twin(bytes))
        FUZZ_CHECK(is_same_read(read_from_bytes(*twin), page));
    return 0;
}
