// Contents pages: the whole file checked against its grammar in one pass.
#include "contents_reader.h"

#include <new>

#include "page_name.h"
#include "page_stream.h"

namespace tarvelhelp {

namespace {

enum class parser_state { before_header, between_entries, in_entry };
enum class kind_id { header, heading, description, link };

struct line_kind {
    kind_id id;
    char letter;
    const char *name;
    int limit;             // the most text characters accepted
    bool may_end_at_eof;   // a heading or link may end with the file; header and description may not
};

constexpr line_kind LINE_KINDS[] = {
    {kind_id::header, 'C', "header", MAX_HEADER_TEXT, false},
    {kind_id::heading, 'H', "heading", MAX_HEADING_TEXT, true},
    {kind_id::description, 'D', "description", MAX_DESCRIPTION_TEXT, false},
    {kind_id::link, 'L', "link", MAX_LINK_TEXT, true},
};

// Why each kind of line may not stand in each state, or nullptr where it may:
// one header before everything, headings between entries, and an entry's
// descriptions closed by its one link line. Rows and columns go in the order
// of the two enums.
constexpr const char *MISPLACED[3][4] = {
    // header, heading, description, link
    /* before_header */
    {nullptr, "heading before any \"C:\" header line; a contents page needs one first",
     "description before any \"C:\" header line; a contents page needs one first",
     "link before any \"C:\" header line; a contents page needs one first"},
    /* between_entries */
    {"second header line", nullptr, nullptr, "link line with no description before it"},
    /* in_entry */
    {"second header line", "heading inside an entry, before its link line", nullptr, nullptr},
};

const char *misplaced(const line_kind &kind, parser_state state)
{
    return MISPLACED[static_cast<int>(state)][static_cast<int>(kind.id)];
}

constexpr const char *DESCRIPTION_INDENT = "  ";  // leaves room for the marker
constexpr int TEXT_COLUMN = 3;                    // after the kind letter and its ":"

bool is_line_end(int c) { return c == '\r' || c == '\n'; }

const line_kind *find_line_kind(int c)
{
    for (const line_kind &kind : LINE_KINDS)
        if (c == kind.letter)
            return &kind;
    return nullptr;
}

std::string describe_char(int c)
{
    if (c > ' ' && c < 127)
        return std::string("'") + static_cast<char>(c) + "'";
    static const char HEX[] = "0123456789abcdef";
    return std::string("byte 0x") + HEX[(c >> 4) & 15] + HEX[c & 15];
}

struct contents_reader {
    std::FILE *stream;
    contents_page &page;
    fault_report report;
    parser_state state = parser_state::before_header;
    int file_line = 0;
    int display_count = 0;         // display lines, kept or not
    bool at_end = false;           // a read has met the end of the file (or an error)
    bool over_limit = false;       // the file went on past its limit: nothing after counts
    bool line_faulted = false;     // the current line has its fault: one a line is enough
    bool display_faulted = false;  // the display lines have overflowed, said once
    long chars_read = 0;

    // The next character, or EOF at the end of the file or once the file has
    // gone on past its limit (a fault that ends reading, in either mode).
    int read_char()
    {
        int c = read_page_char(stream);
        if (c != EOF && ++chars_read > MAX_CONTENTS_CHARS) {
            line_faulted = false;
            fail("file is longer than " + std::to_string(MAX_CONTENTS_CHARS) + " characters");
            over_limit = true;
            c = EOF;
        }
        if (c == EOF)
            at_end = true;
        return c;
    }

    // Records a fault on the current line, the first of it only; false when
    // reading ends there. Past the file's limit the file is cut off, so what
    // looks wrong there is no fault of the page.
    bool fail(std::string reason, int column = 0)
    {
        if (!line_faulted && !over_limit) {
            line_faulted = true;
            page.faults.push_back({file_line, std::move(reason), column});
            if (page.faults.size() == 1)
                page.fault = page.faults.front();
        }
        return report == fault_report::every && !over_limit;
    }

    void skip_rest_of_line()
    {
        for (int c = 0; c != EOF && !is_line_end(c);)
            c = read_char();
    }

    // Reads the text after "X:" into TEXT; false when reading ends.
    bool read_text(const line_kind &kind, std::string &text)
    {
        bool text_ended = false;  // a NUL ends what is kept, not the line
        int length = 0;
        // The viewer judges a text one character past its limit and reads no
        // further; a checker counts it to its end, keeping no more than the
        // limit.
        const int read_limit = report == fault_report::every ? MAX_COUNTED_LINE : kind.limit + 1;
        for (;;) {
            int c = read_char();
            if (c == EOF) {
                if (kind.may_end_at_eof)
                    break;
                return fail(std::string("file ends inside a ") + kind.name + " line", TEXT_COLUMN + length);
            }
            if (is_line_end(c))
                break;
            if (++length == read_limit)
                break;
            if (c == '\0')
                text_ended = true;
            else if (!text_ended && length <= kind.limit)
                text += static_cast<char>(c);
        }
        if (length == MAX_COUNTED_LINE) {  // no page of text: read no more of it
            fail(std::string(kind.name) + " is more than " + std::to_string(MAX_COUNTED_LINE) +
                     " characters; at most " + std::to_string(kind.limit),
                 TEXT_COLUMN + kind.limit);
            return false;
        }
        if (length > kind.limit) {
            const std::string size = report == fault_report::first ? std::to_string(length) + " characters or more"
                                                                   : std::to_string(length) + " characters";
            return fail(std::string(kind.name) + " is " + size + "; at most " + std::to_string(kind.limit),
                        TEXT_COLUMN + kind.limit);
        }
        return true;
    }

    bool add_display_line(std::string text, bool description)
    {
        if (++display_count > MAX_DISPLAY_LINES) {
            // Said once: the lines after it are no more wrong than this one.
            if (display_faulted)
                return true;
            display_faulted = !line_faulted;
            return fail("more than " + std::to_string(MAX_DISPLAY_LINES) + " display lines");
        }
        page.display.push_back({std::move(text), file_line, description});
        return true;
    }

    bool act_on_line(const line_kind &kind, std::string text)
    {
        switch (kind.id) {
        case kind_id::header:
            // The header's two numbers are read by nothing, and no text is a fault.
            state = parser_state::between_entries;
            return true;
        case kind_id::heading:
            return add_display_line(std::move(text), false);
        case kind_id::description:
            if (!add_display_line(DESCRIPTION_INDENT + text, true))
                return false;
            if (state == parser_state::between_entries)
                page.entries.push_back({display_count - 1, "", 0});
            state = parser_state::in_entry;
            return true;
        case kind_id::link:
            // A link that closes no entry, in a page read on past its faults,
            // closes one of no rows, so that the links after it keep their own.
            if (state == parser_state::between_entries)
                page.entries.push_back({-1, "", 0});
            state = parser_state::between_entries;
            if (!is_page_name_kind_ok(text))
                return fail("link \"" + escape_text(text) +
                                "\" names no page kind; give no extension, \".ifo\" or \".cts\"",
                            TEXT_COLUMN);
            page.entries.back().link = std::move(text);
            page.entries.back().link_line = file_line;
            return true;
        }
        return false;
    }

    // Takes a line that breaks the order for what it most likely is, so that
    // the lines after it are judged as if it stood right; false when it is
    // better passed over.
    bool place_misplaced_line(const line_kind &kind)
    {
        if (kind.id == kind_id::header)  // a second header says nothing more
            return false;
        if (state == parser_state::before_header)  // the header was left out
            state = parser_state::between_entries;
        return true;  // a heading stays inside its entry; a link closes one of no rows
    }

    // Reads one line; false when reading ends (the end of the file or a fault).
    bool read_line()
    {
        ++file_line;
        line_faulted = false;
        int c = read_char();
        if (c == EOF)
            return false;
        if (c == '#') {
            skip_rest_of_line();
        } else if (!is_line_end(c)) {
            const line_kind *kind = find_line_kind(c);
            if (kind == nullptr) {
                if (!fail("line starts with " + describe_char(c) +
                              "; expected \"#\", \"C:\", \"H:\", \"D:\", \"L:\" or an empty line",
                          1))
                    return false;
                // A kind letter in lower case is that kind, mistyped.
                kind = c >= 'a' && c <= 'z' ? find_line_kind(c - 'a' + 'A') : nullptr;
                if (kind == nullptr) {
                    skip_rest_of_line();
                    return !at_end;
                }
            }
            if (const char *why = misplaced(*kind, state)) {
                if (!fail(why, 1))
                    return false;
                if (!place_misplaced_line(*kind)) {
                    skip_rest_of_line();
                    return !at_end;
                }
            }
            // Any other character where the ":" belongs is taken as a
            // mistyped one, so the text after it is still the line's text.
            const int separator = read_char();
            if (separator != ':') {
                if (!fail(std::string("'") + kind->letter + "' is not followed by ':'", 2))
                    return false;
                if (separator == EOF || is_line_end(separator))
                    return act_on_line(*kind, "") && !at_end;
            }
            std::string text;
            if (!read_text(*kind, text) || !act_on_line(*kind, std::move(text)))
                return false;
        }
        return !at_end;
    }
};

contents_page read_contents_file(std::FILE *stream, fault_report report)
{
    contents_page page;
    contents_reader reader{stream, page, report};
    try {
        while (reader.read_line()) {
        }
    } catch (const std::bad_alloc &) {
        record_out_of_memory(page.faults, page.fault, reader.file_line);
    }
    return page;
}

}  // namespace

int count_linked_entries(const contents_page &page)
{
    const int entries = static_cast<int>(page.entries.size());
    return entries > 0 && !has_link(page.entries.back()) ? entries - 1 : entries;
}

contents_page read_contents_page(std::FILE *stream) { return read_contents_file(stream, fault_report::first); }

contents_page read_contents_page_to_end(std::FILE *stream)
{
    return read_contents_file(stream, fault_report::every);
}

}  // namespace tarvelhelp
