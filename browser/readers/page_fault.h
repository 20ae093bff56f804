// What a page reader says about a file it could not accept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelhelp {

struct page_fault {
    int line = 0;        // 1-based line of the file; 0 while the page is good
    std::string reason;  // a plain sentence, e.g. "line is 76 characters; at most 75"
    int column = 0;      // 1-based byte of that line where it goes wrong; 0: the line as a whole
};

inline bool is_good(const page_fault &fault) { return fault.line == 0; }

// How far a reader goes. The viewer needs only the first fault: the page is
// bad, and the rest of the file is never read. An author's checker wants every
// fault at once, so the reader reads on, and takes each faulty line for what
// it most likely meant, so that one slip does not make the lines after it look
// wrong too. The first fault stands on the same line either way.
enum class fault_report { first, every };

// Ends reading at LINE for want of memory: the first fault if there was none,
// and one more of every fault where there is room for it. Allocates nothing
// that could fail again.
void record_out_of_memory(std::vector<page_fault> &faults, page_fault &first, int line);

// The most characters of one line that a reader counts when it reads on past
// a fault: far beyond any line of a page, so that only a file that holds no
// text (a huge file of zeros, say) stops it, and the count never overflows.
constexpr int MAX_COUNTED_LINE = 1 << 16;

// TEXT fit to stand in a message on a terminal: every byte that is not
// printable ASCII (and the backslash) is written as \xNN, so that nothing
// taken from a page file can drive the terminal of whoever reads the report.
std::string escape_text(std::string_view text);

}  // namespace tarvelhelp
