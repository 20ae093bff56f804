// Info pages: the whole file read into page lines before anything is drawn.
#include "info_reader.h"

#include <new>

#include "page_stream.h"

namespace tarvelhelp {

namespace {

bool is_line_end(int c) { return c == '\r' || c == '\n'; }

struct info_reader {
    std::FILE *stream;
    info_page &page;
    fault_report report;
    int file_line = 1;

    // Records a fault on the current line; false when reading ends there.
    bool fail(std::string reason, int column = 0)
    {
        page.faults.push_back({file_line, std::move(reason), column});
        if (page.faults.size() == 1)
            page.fault = page.faults.front();
        return report == fault_report::every;
    }

    // The first line is the author's own note: passed over, at most
    // INFO_READ_LIMIT characters of it. What follows a longer first line is
    // the first page line, on the same file line.
    void pass_over_first_line()
    {
        for (int length = 0; length < INFO_READ_LIMIT; ++length) {
            int c = read_page_char(stream);
            if (c == EOF)
                return;
            if (is_line_end(c)) {
                ++file_line;
                return;
            }
        }
        page.first_line_cut = true;
    }

    // Reads page lines to the end of the file, or to the fault that ends
    // reading. The line that the end of the file ends is always a page line,
    // so a file with a final line end has an empty last page line. FILE_LINE
    // moves on only once a line is done, so a fault names the line it is in.
    void read_page_lines()
    {
        int count = 0;  // page lines, stored or not
        for (bool last = false; !last;) {
            std::string text;
            int length = 0;
            bool text_ended = false;  // a NUL ends what is kept, not the line
            // The viewer judges a line after INFO_READ_LIMIT characters and
            // reads no further; a checker counts it to its end, keeping no
            // more of it than a page line holds.
            const int read_limit = report == fault_report::every ? MAX_COUNTED_LINE : INFO_READ_LIMIT;
            while (length < read_limit) {
                int c = read_page_char(stream);
                if (c == EOF) {
                    last = true;
                    break;
                }
                if (is_line_end(c))
                    break;
                ++length;
                if (c == '\0')
                    text_ended = true;
                else if (!text_ended && length <= MAX_INFO_LINE)
                    text += static_cast<char>(c);
            }

            ++count;
            if (length == MAX_COUNTED_LINE) {  // no page of text: read no more of it
                fail("line is more than " + std::to_string(MAX_COUNTED_LINE) + " characters; at most " +
                         std::to_string(MAX_INFO_LINE),
                     MAX_INFO_LINE + 1);
                return;
            }
            if (length > MAX_INFO_LINE) {
                const std::string size = length == INFO_READ_LIMIT && report == fault_report::first
                                             ? std::to_string(length) + " characters or more"
                                             : std::to_string(length) + " characters";
                if (!fail("line is " + size + "; at most " + std::to_string(MAX_INFO_LINE), MAX_INFO_LINE + 1))
                    return;
            }
            if (count == MAX_INFO_LINES + 1) {
                // Said once: the lines after it are no more wrong than this one.
                if (!fail("page has more than " + std::to_string(MAX_INFO_LINES) + " lines"))
                    return;
            }
            if (page.faults.empty())  // a bad page keeps the lines before its first fault
                page.lines.push_back(std::move(text));
            if (!last)  // a line end ended it; a line read to the limit is a fault above
                ++file_line;
        }
    }
};

info_page read_info_file(std::FILE *stream, fault_report report)
{
    info_page page;
    info_reader reader{stream, page, report};
    try {
        reader.pass_over_first_line();
        reader.read_page_lines();
    } catch (const std::bad_alloc &) {
        record_out_of_memory(page.faults, page.fault, reader.file_line);
    }
    return page;
}

}  // namespace

info_page read_info_page(std::FILE *stream) { return read_info_file(stream, fault_report::first); }

info_page read_info_page_to_end(std::FILE *stream) { return read_info_file(stream, fault_report::every); }

}  // namespace tarvelhelp
