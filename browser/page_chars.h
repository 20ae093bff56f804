// Characters of page text that are drawn as something else than themselves.
// No curses here: the checker asks the same question of the text it measures.
#pragma once

namespace tarvelhelp {

// Characters that show nothing of their own but change how the text around
// them shows: bidirectional controls can reorder what the reader sees, and
// invisible ones hide text inside text. They are drawn as a replacement, as
// characters that cannot be shown are. (char32_t: the tags lie beyond 16 bits.)
struct char_range {
    char32_t first;
    char32_t last;
};
inline constexpr char_range FORMAT_CONTROLS[] = {
    {0x061C, 0x061C},    // Arabic letter mark
    {0x180E, 0x180E},    // Mongolian vowel separator
    {0x200B, 0x200F},    // zero-width space and joiners, left-to-right and right-to-left marks
    {0x2028, 0x2029},    // line and paragraph separators
    {0x202A, 0x202E},    // bidirectional embeddings and overrides
    {0x2060, 0x2064},    // word joiner, invisible operators
    {0x2066, 0x2069},    // bidirectional isolates
    {0x206A, 0x206F},    // deprecated format characters
    {0xFEFF, 0xFEFF},    // zero-width no-break space, the byte order mark
    {0xFFF9, 0xFFFB},    // interlinear annotation
    {0xE0000, 0xE007F},  // tags
};

inline bool is_format_control(char32_t c)
{
    for (const char_range &range : FORMAT_CONTROLS)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

}  // namespace tarvelhelp
