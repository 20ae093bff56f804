// Drawing one line of page text: what the file holds, never what it would do
// to the terminal.
#include "page_text.h"

#include <curses.h>
#include <langinfo.h>

#include <cstring>
#include <cwchar>

#include "browser.h"

namespace tarvelhelp {

namespace {

constexpr int FIRST_TEXT_COLUMN = 1;
constexpr int LAST_TEXT_COLUMN = 76;  // column 77 is the frame
constexpr int TAB_STOP = 8;           // where curses itself would put a tab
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

bool is_utf8_locale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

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

}  // namespace

int draw_page_text(int row, std::string_view text)
{
    const bool utf8 = is_utf8_locale();
    std::mbstate_t state{};
    int col = FIRST_TEXT_COLUMN;
    wmove(help_window, row, col);
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\t') {
            int stop = (col / TAB_STOP + 1) * TAB_STOP;
            for (; col < stop && col <= LAST_TEXT_COLUMN; ++col)
                waddch(help_window, ' ');
            if (col > LAST_TEXT_COLUMN)
                break;
            ++i;
            continue;
        }
        if (byte < ' ' || byte == 127) {  // ^X, as curses shows a control character
            if (col + 1 > LAST_TEXT_COLUMN)
                break;
            waddch(help_window, '^');
            waddch(help_window, byte == 127 ? '?' : byte + '@');
            col += 2;
            ++i;
            continue;
        }
        if (byte < 128) {
            if (col > LAST_TEXT_COLUMN)
                break;
            std::size_t end = i + 1;
            while (end < text.size() && is_printable_ascii(static_cast<unsigned char>(text[end])) &&
                   col + static_cast<int>(end - i) <= LAST_TEXT_COLUMN)
                ++end;
            add_ascii_run(row, col, text.substr(i, end - i));
            col += static_cast<int>(end - i);
            i = end;
            continue;
        }

        wchar_t wc = 0;
        std::size_t length = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
        const bool decoded = length != static_cast<std::size_t>(-1) &&
                             length != static_cast<std::size_t>(-2) && length != 0;
        const int width = decoded ? wcwidth(wc) : -1;
        if (width < 0) {
            // A byte that starts no character is one replacement; so is a whole
            // character that cannot be shown (a C1 control, say).
            state = std::mbstate_t{};
            if (col > LAST_TEXT_COLUMN)
                break;
            add_replacement(utf8);
            ++col;
            i += decoded ? length : 1;
            continue;
        }
        if (width == 0) {  // a combining mark joins the character before it
            if (col > FIRST_TEXT_COLUMN)
                add_wide_char(wc);
            i += length;
            continue;
        }
        if (col + width - 1 > LAST_TEXT_COLUMN)
            break;
        add_wide_char(wc);
        col += width;
        i += length;
    }
    return col;
}

}  // namespace tarvelhelp
