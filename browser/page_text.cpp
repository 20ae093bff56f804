// Drawing one line of page text: what the file holds, never what it would do
// to the terminal.
#include "page_text.h"

#include <curses.h>

#include <cwchar>

#include "browser.h"
#include "geometry.h"
#include "page_chars.h"
#include "platform.h"

namespace tarvelhelp {

namespace {

constexpr int FIRST_TEXT_COLUMN = PAGE_FIRST_COLUMN;
constexpr int LAST_TEXT_COLUMN = PAGE_LAST_COLUMN;
constexpr wchar_t UTF8_REPLACEMENT = 0xFFFD;

void add_wide_char(wchar_t wc)
{
    wchar_t text[2] = {wc, L'\0'};
    cchar_t cell;
    setcchar(&cell, text, A_NORMAL, 0, nullptr);
    wadd_wch(help_window, &cell);
}

// One visible cell for a byte that is no character here.
void add_replacement(bool utf8)
{
    if (utf8)
        add_wide_char(UTF8_REPLACEMENT);
    else
        waddch(help_window, '?');
}

bool is_printable_ascii(unsigned char byte) { return byte >= ' ' && byte < 127; }

// Printable ASCII at window (row, col), the cursor left after it, as waddch
// would leave it. waddch costs some 300 instructions a character in a wide
// curses (decoding, rendering against the window's background); a run of
// plain text in the plain attribute on the plain background renders as the
// characters themselves, so it is placed in one call for a tenth of that.
void add_ascii_run(int row, int col, std::string_view run)
{
    const chtype background = getbkgd(help_window);  // a wide ncurses reports the plain one as 0
    const bool plain_background = background == 0 || background == static_cast<chtype>(' ');
    if (getattrs(help_window) != A_NORMAL || !plain_background) {
        for (unsigned char byte : run)
            waddch(help_window, byte);
        return;
    }
    chtype cells[LAST_TEXT_COLUMN + 1];
    const int length = static_cast<int>(run.size());
    for (int k = 0; k < length; ++k)
        cells[k] = static_cast<unsigned char>(run[k]);
    waddchnstr(help_window, cells, length);
    wmove(help_window, row, col + length);
}

// Where the next cell of a page row goes, and the decoder's state there.
struct text_row {
    int row;
    int col;
    bool utf8;
    std::mbstate_t state{};
};

// Each draw_* below draws the piece of text at the start of REST and returns
// the bytes it took, or 0 when the row ends there: what is left would reach
// past column 76.

// Blanks to the next tab stop, cut at the frame.
std::size_t draw_tab(text_row &out)
{
    const int stop = (out.col / TAB_STOP + 1) * TAB_STOP;
    for (; out.col < stop && out.col <= LAST_TEXT_COLUMN; ++out.col)
        waddch(help_window, ' ');
    return out.col > LAST_TEXT_COLUMN ? 0 : 1;
}

// ^X, as curses shows a control character; never half of it.
std::size_t draw_control(text_row &out, unsigned char byte)
{
    if (out.col + 1 > LAST_TEXT_COLUMN)
        return 0;
    waddch(help_window, '^');
    waddch(help_window, byte == 127 ? '?' : byte + '@');
    out.col += 2;
    return 1;
}

// As much of the run of printable ASCII at the start of REST as fits.
std::size_t draw_ascii_run(text_row &out, std::string_view rest)
{
    if (out.col > LAST_TEXT_COLUMN)
        return 0;
    std::size_t end = 1;
    while (end < rest.size() && is_printable_ascii(static_cast<unsigned char>(rest[end])) &&
           out.col + static_cast<int>(end) <= LAST_TEXT_COLUMN)
        ++end;
    add_ascii_run(out.row, out.col, rest.substr(0, end));
    out.col += static_cast<int>(end);
    return end;
}

// One replacement cell for BYTES bytes that show no character.
std::size_t draw_replacement(text_row &out, std::size_t bytes)
{
    out.state = std::mbstate_t{};
    if (out.col > LAST_TEXT_COLUMN)
        return 0;
    add_replacement(out.utf8);
    ++out.col;
    return bytes;
}

// A character of the locale beyond ASCII: shown in its cells, a combining
// mark joined to the character before it; one that cannot be shown, or would
// change how the rest shows, replaced.
std::size_t draw_multibyte(text_row &out, std::string_view rest)
{
    wchar_t wc = 0;
    const std::size_t length = std::mbrtowc(&wc, rest.data(), rest.size(), &out.state);
    const bool decoded = length != static_cast<std::size_t>(-1) && length != static_cast<std::size_t>(-2) &&
                         length != 0;
    if (!decoded)  // a byte that starts no character
        return draw_replacement(out, 1);
    const int width = get_char_width(wc);
    if (width < 0 || is_format_control(wc))  // a C1 control, say, or a right-to-left override
        return draw_replacement(out, length);
    if (width == 0) {
        if (out.col > FIRST_TEXT_COLUMN)
            add_wide_char(wc);
        return length;
    }
    if (out.col + width - 1 > LAST_TEXT_COLUMN)
        return 0;
    add_wide_char(wc);
    out.col += width;
    return length;
}

std::size_t draw_next_piece(text_row &out, std::string_view rest)
{
    const auto byte = static_cast<unsigned char>(rest.front());
    if (byte == '\t')
        return draw_tab(out);
    if (byte < ' ' || byte == 127)
        return draw_control(out, byte);
    if (byte < 128)
        return draw_ascii_run(out, rest);
    return draw_multibyte(out, rest);
}

}  // namespace

int draw_page_text(int row, std::string_view text)
{
    text_row out{row, FIRST_TEXT_COLUMN, is_utf8_locale()};
    wmove(help_window, row, out.col);
    while (!text.empty()) {
        const std::size_t used = draw_next_piece(out, text);
        if (used == 0)
            break;  // the rest would reach past column 76
        text.remove_prefix(used);
    }
    return out.col;
}

}  // namespace tarvelhelp
