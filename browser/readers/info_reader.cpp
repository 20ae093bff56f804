// Info pages: the whole file read into page lines before anything is drawn.
#include "info_reader.h"

#include <new>

#include "page_stream.h"

namespace tarvelhelp {

namespace {

bool is_line_end(int c) { return c == '\r' || c == '\n'; }

std::string describe_long_line(int length)
{
    if (length >= INFO_READ_LIMIT)  // the rest of such a line is never read
        return "line is " + std::to_string(INFO_READ_LIMIT) + " characters or more; at most " +
               std::to_string(MAX_INFO_LINE);
    return "line is " + std::to_string(length) + " characters; at most " + std::to_string(MAX_INFO_LINE);
}

// Reads into PAGE and returns at the first fault; FILE_LINE follows the file.
void read_info_lines(std::FILE *stream, info_page &page, int &file_line)
{
    // The first line is the author's own note: passed over, at most
    // INFO_READ_LIMIT characters of it. What follows a longer first line is
    // the first page line.
    for (int length = 0; length < INFO_READ_LIMIT; ++length) {
        int c = read_page_char(stream);
        if (c == EOF)
            break;
        if (is_line_end(c)) {
            ++file_line;
            break;
        }
    }

    // The line that the end of the file ends is always a page line, so a file
    // with a final line end has an empty last page line. FILE_LINE moves on
    // only once a line is stored, so a fault while storing it names that line.
    for (bool last = false; !last;) {
        std::string text;
        int length = 0;
        bool text_ended = false;  // a NUL ends what is kept, not the line
        while (length < INFO_READ_LIMIT) {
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
            else if (!text_ended)
                text += static_cast<char>(c);
        }

        if (length > MAX_INFO_LINE) {
            page.fault = {file_line, describe_long_line(length)};
            return;
        }
        if (static_cast<int>(page.lines.size()) == MAX_INFO_LINES) {
            page.fault = {file_line, "page has more than " + std::to_string(MAX_INFO_LINES) + " lines"};
            return;
        }
        page.lines.push_back(std::move(text));
        if (!last)  // a line end ended it; a line read to the limit is a fault above
            ++file_line;
    }
}

}  // namespace

info_page read_info_page(std::FILE *stream)
{
    info_page page;
    int file_line = 1;
    try {
        read_info_lines(stream, page, file_line);
    } catch (const std::bad_alloc &) {
        page.fault = {file_line, "out of memory"};
    }
    return page;
}

}  // namespace tarvelhelp
