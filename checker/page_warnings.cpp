// What the checker warns of in a page that the viewer accepts: text that the
// viewer cuts at the frame or shows as something else, and parts of a page
// that it shows but no key can reach. The viewer's drawing of page text is
// measured here as it draws when it decodes page text as UTF-8, the
// character set help pages are written in.
#include "page_warnings.h"

#include <algorithm>
#include <string_view>

#include "checker_platform.h"
#include "geometry.h"
#include "page_chars.h"
#include "page_fault.h"

namespace tarvelhelp {

namespace {

constexpr int HEADING_TEXT_COLUMN = 3;  // after "H:"
constexpr int DESCRIPTION_INDENT = 2;   // the blanks before a description's text in its display line

std::string hex_byte(unsigned char byte)
{
    static const char HEX[] = "0123456789abcdef";
    return std::string("0x") + HEX[byte >> 4] + HEX[byte & 15];
}

std::string code_point(char32_t c)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string digits;
    for (unsigned long value = c; value != 0 || digits.size() < 4; value >>= 4)
        digits.insert(digits.begin(), HEX[value & 15]);
    return "U+" + digits;
}

// The character whose UTF-8 form starts TEXT, and how many bytes it takes;
// 0 bytes for anything else: a byte that starts no character, a sequence cut
// short, an overlong form, a surrogate, or a value past U+10FFFF.
std::size_t decode_utf8(std::string_view text, char32_t &c)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t least = 0;  // the smallest value that needs this many bytes
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

// Where drawing one line of page text goes other than its author may think,
// as the browser's page text drawing lays it out from the page area's first
// column: byte indexes into the text, or npos.
struct text_layout {
    int end_column = PAGE_FIRST_COLUMN;   // the column after its last cell, had the page no edge
    std::size_t first_cut = std::string_view::npos;       // the first character drawn past the page
    std::size_t first_control = std::string_view::npos;   // shown as ^X
    std::size_t first_not_shown = std::string_view::npos; // shown as U+FFFD
    std::string not_shown;                                 // what that one is
};

text_layout lay_out_text(std::string_view text)
{
    text_layout layout;
    int &col = layout.end_column;
    // The character starting at byte I takes WIDTH columns from COL on.
    auto place = [&](std::size_t i, int width) {
        if (width > 0 && col + width - 1 > PAGE_LAST_COLUMN && layout.first_cut == std::string_view::npos)
            layout.first_cut = i;
        col += width;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\t') {  // blanks to the next stop; what follows may still be cut
            col = (col / TAB_STOP + 1) * TAB_STOP;
            ++i;
        } else if (byte < ' ' || byte == 127) {
            if (layout.first_control == std::string_view::npos)
                layout.first_control = i;
            place(i, 2);
            ++i;
        } else if (byte < 128) {
            place(i, 1);
            ++i;
        } else {
            char32_t c = 0;
            const std::size_t length = decode_utf8(text.substr(i), c);
            const int width = length > 0 ? measure_char_width(c) : -1;
            if (width < 0 || (length > 0 && is_format_control(c))) {
                if (layout.first_not_shown == std::string_view::npos) {
                    layout.first_not_shown = i;
                    layout.not_shown = length == 0          ? "byte " + hex_byte(byte) + " is not UTF-8"
                                       : is_format_control(c) ? code_point(c) + " changes how text shows"
                                                              : code_point(c) + " cannot be shown";
                }
                place(i, 1);
                i += length > 0 ? length : 1;
            } else {
                place(i, width);  // a combining mark takes no column of its own
                i += length;
            }
        }
    }
    return layout;
}

std::string control_picture(unsigned char byte)
{
    return std::string("^") + static_cast<char>(byte == 127 ? '?' : byte + '@');
}

// The warnings about one line of page text drawn from the page area's first
// column; byte I of TEXT stands in column I + COLUMN_OFFSET of file line LINE.
void warn_about_text(std::vector<page_warning> &warnings, int line, std::string_view text, int column_offset)
{
    // Most lines are plain text that fits: one column a byte, nothing to say.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c < 127; });
    if (plain && static_cast<int>(text.size()) <= PAGE_COLS)
        return;
    const text_layout layout = lay_out_text(text);
    auto column = [&](std::size_t i) { return static_cast<int>(i) + column_offset; };
    if (layout.first_cut != std::string_view::npos)
        warnings.push_back({line, column(layout.first_cut),
                            "text is " + std::to_string(layout.end_column - PAGE_FIRST_COLUMN) +
                                " columns wide as drawn (tabs to stops of " + std::to_string(TAB_STOP) +
                                ", wide characters two each); the page shows " + std::to_string(PAGE_COLS) +
                                ", so the viewer cuts it off here"});
    if (layout.first_control != std::string_view::npos) {
        const auto byte = static_cast<unsigned char>(text[layout.first_control]);
        warnings.push_back({line, column(layout.first_control),
                            "control character " + hex_byte(byte) + "; the viewer shows it as " +
                                escape_text(control_picture(byte))});
    }
    if (layout.first_not_shown != std::string_view::npos)
        warnings.push_back({line, column(layout.first_not_shown),
                            layout.not_shown + "; the viewer shows U+FFFD in its place"});
}

}  // namespace

std::vector<page_warning> find_info_warnings(const info_page &page)
{
    std::vector<page_warning> warnings;
    if (page.first_line_cut)
        warnings.push_back({1, INFO_READ_LIMIT + 1,
                            "first line is " + std::to_string(INFO_READ_LIMIT) +
                                " characters or more: the viewer passes over only " +
                                std::to_string(INFO_READ_LIMIT) +
                                ", and shows the rest of the line as the first page line"});
    // Page line 0 is the rest of a cut first line, or the file's second line.
    const int first_file_line = page.first_line_cut ? 1 : 2;
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        const int line = first_file_line + static_cast<int>(i);
        const int offset = i == 0 && page.first_line_cut ? INFO_READ_LIMIT + 1 : 1;
        warn_about_text(warnings, line, page.lines[i], offset);
    }
    return warnings;
}

std::vector<page_warning> find_contents_warnings(const contents_page &page)
{
    std::vector<page_warning> warnings;
    for (const display_line &line : page.display) {
        // A description's first text byte stands after its indent, in column 3 of the file.
        const int offset = line.description ? HEADING_TEXT_COLUMN - DESCRIPTION_INDENT : HEADING_TEXT_COLUMN;
        warn_about_text(warnings, line.file_line, line.text, offset);
    }
    if (!page.entries.empty() && !has_link(page.entries.back())) {
        const display_line &first = page.display[page.entries.back().first_row];
        warnings.push_back({first.file_line, 1,
                            "description after the last link: no link line closes this entry, so the "
                            "viewer draws it but can never mark it"});
    }
    return warnings;
}

}  // namespace tarvelhelp
