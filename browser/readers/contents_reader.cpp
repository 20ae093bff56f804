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
    {nullptr, "heading before the header line", "description before the header line",
     "link before the header line"},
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
    parser_state state = parser_state::before_header;
    int file_line = 0;
    bool at_end = false;  // a read has met the end of the file (or an error)
    long chars_read = 0;

    // The next character, or EOF at the end of the file or once the file has
    // gone on past its limit (a fault, which then stands as the first one).
    int read_char()
    {
        int c = read_page_char(stream);
        if (c != EOF && ++chars_read > MAX_CONTENTS_CHARS) {
            fail("file is longer than " + std::to_string(MAX_CONTENTS_CHARS) + " characters");
            c = EOF;
        }
        if (c == EOF)
            at_end = true;
        return c;
    }

    // Records the fault that makes the page bad; only the first one counts.
    void fail(std::string reason)
    {
        if (is_good(page.fault))
            page.fault = {file_line, std::move(reason)};
    }

    // Reads the text after "X:" into TEXT; false (and a fault) when it breaks its kind's rules.
    bool read_text(const line_kind &kind, std::string &text)
    {
        bool text_ended = false;  // a NUL ends what is kept, not the line
        for (int length = 0;; ++length) {
            int c = read_char();
            if (c == EOF) {
                if (kind.may_end_at_eof)
                    return true;
                fail(std::string("file ends inside a ") + kind.name + " line");
                return false;
            }
            if (is_line_end(c))
                return true;
            if (length == kind.limit) {  // the rest of the line is never read
                fail(std::string(kind.name) + " is longer than " + std::to_string(kind.limit) +
                     " characters");
                return false;
            }
            if (c == '\0')
                text_ended = true;
            else if (!text_ended)
                text += static_cast<char>(c);
        }
    }

    bool add_display_line(std::string text)
    {
        if (static_cast<int>(page.display.size()) == MAX_DISPLAY_LINES) {
            fail("more than " + std::to_string(MAX_DISPLAY_LINES) + " display lines");
            return false;
        }
        page.display.push_back(std::move(text));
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
            return add_display_line(std::move(text));
        case kind_id::description:
            if (!add_display_line(DESCRIPTION_INDENT + text))
                return false;
            if (state == parser_state::between_entries)
                page.entries.push_back({static_cast<int>(page.display.size()) - 1, "", 0});
            state = parser_state::in_entry;
            return true;
        case kind_id::link:
            if (!is_page_name_kind_ok(text)) {
                fail("link \"" + escape_text(text) + "\" names no page kind; give no extension, \".ifo\" or \".cts\"");
                return false;
            }
            page.entries.back().link = std::move(text);  // the state says an entry is open
            page.entries.back().link_line = file_line;
            state = parser_state::between_entries;
            return true;
        }
        return false;
    }

    // Reads one line; false when reading ends (the end of the file or a fault).
    bool read_line()
    {
        ++file_line;
        int c = read_char();
        if (c == EOF)
            return false;
        if (c == '#') {
            while (c != EOF && !is_line_end(c))
                c = read_char();
        } else if (!is_line_end(c)) {
            const line_kind *kind = find_line_kind(c);
            if (kind == nullptr) {
                fail("line starts with " + describe_char(c) +
                     "; expected \"#\", \"C:\", \"H:\", \"D:\", \"L:\" or an empty line");
                return false;
            }
            if (const char *why = misplaced(*kind, state)) {
                fail(why);
                return false;
            }
            if (read_char() != ':') {
                fail(std::string("'") + kind->letter + "' is not followed by ':'");
                return false;
            }
            std::string text;
            if (!read_text(*kind, text) || !act_on_line(*kind, std::move(text)))
                return false;
        }
        return !at_end;
    }
};

}  // namespace

int count_linked_entries(const contents_page &page)
{
    const int entries = static_cast<int>(page.entries.size());
    return entries > 0 && !has_link(page.entries.back()) ? entries - 1 : entries;
}

contents_page read_contents_page(std::FILE *stream)
{
    contents_page page;
    contents_reader reader{stream, page};
    try {
        while (reader.read_line()) {
        }
    } catch (const std::bad_alloc &) {
        reader.fail("out of memory");
    }
    return page;
}

}  // namespace tarvelhelp
