// Unit-test helpers for the page readers: page files from memory, and the
// one-line pictures that let an expectation fit on one table row.
#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "page_fault.h"

#ifdef _WIN32
#include <process.h>

#include <filesystem>
#include <fstream>

#include "page_stream.h"
#endif

using namespace tarvelhelp;

struct file_closer {
    void operator()(std::FILE *stream) const { std::fclose(stream); }
};

#ifdef _WIN32
// A file of its own for each read, removed when the read is done.
struct scratch_file {
    std::filesystem::path path;
    explicit scratch_file(const std::string &bytes)
    {
        static int count = 0;
        path = std::filesystem::temp_directory_path() /
               ("tarvelhelp-unit-" + std::to_string(_getpid()) + "-" + std::to_string(++count));
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
    }
    ~scratch_file()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    scratch_file(const scratch_file &) = delete;
    scratch_file &operator=(const scratch_file &) = delete;
};

// Runs READ on the stream of a file holding BYTES, opened as the loader opens
// a page, so the Windows C library's own stream is what the reader reads
// (there are no memory streams here). Any byte may appear, NUL, CR and 0x1A
// included.
template <typename Read>
auto read_from_memory(std::string bytes, Read read)
{
    const scratch_file file(bytes);
    page_stream stream = open_page_file(file.path.string());
    if (!stream)
        throw std::runtime_error("cannot open " + file.path.string());
    return read(stream.get());
}
#else
// Runs READ on a read stream over BYTES, as the loader hands a page kind its
// open file. Any byte may appear, NUL, CR and 0x1A included.
template <typename Read>
auto read_from_memory(std::string bytes, Read read)
{
    std::unique_ptr<std::FILE, file_closer> stream(fmemopen(bytes.data(), bytes.size(), "r"));
    if (!stream)
        throw std::runtime_error("fmemopen failed");
    return read(stream.get());
}
#endif

// TEXT in double quotes, with every byte that is not printable ASCII written
// as an escape, so CR, NUL and bytes above 127 are visible in a failure.
inline std::string quote(std::string_view text)
{
    static const char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + ch;
        else if (c >= ' ' && c < 127)
            out += ch;
        else
            out += std::string("\\x") + HEX[c >> 4] + HEX[c & 15];
    }
    return out + "\"";
}

// TEXT COUNT times over.
inline std::string repeat(std::string_view text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// The numbers FIRST to LAST, each followed by LINE_END: a file of lines whose
// text tells where it stood.
inline std::string numbered_lines(int first, int last, std::string_view line_end = "\n")
{
    std::string out;
    for (int i = first; i <= last; ++i)
        out += std::to_string(i) + std::string(line_end);
    return out;
}

// What a read came to, to compare with EXPECTED: PAGE_DUMP for a good page,
// "line N: reason" for a fault, or only "line N" when EXPECTED names only the
// line (its reason is pinned by another row).
inline std::string describe_result(const page_fault &fault, const std::string &page_dump,
                                   std::string_view expected)
{
    if (is_good(fault))
        return page_dump;
    std::string where = "line " + std::to_string(fault.line);
    bool names_only_line = expected.starts_with("line ") && expected.find(':') == std::string_view::npos;
    return names_only_line ? where : where + ": " + fault.reason;
}

// BYTES with each LF turned into LINE_END. A reader must see the same lines
// in a file with CR LF, LF or lone CR line ends; rows that already hold a CR
// test that themselves and have no twins.
inline std::string with_line_ends(std::string_view bytes, std::string_view line_end)
{
    std::string out;
    for (char c : bytes)
        out += c == '\n' ? std::string(line_end) : std::string(1, c);
    return out;
}

// A row of a reader table: a file and what reading it must give.
struct reader_case {
    std::string name;
    std::string bytes;
    std::string expected;  // the page's dump, or "line N: reason" / "line N" for a fault
};

// Checks every row with DESCRIBE(bytes, expected), and each row without a CR
// once more with CR LF and once with lone CR line ends, to the same result.
template <typename Describe>
void check_reader_cases(const std::vector<reader_case> &cases, Describe describe)
{
    for (const reader_case &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, describe(row.bytes, row.expected));
        if (row.bytes.find('\r') != std::string::npos)
            continue;
        for (std::string_view line_end : {"\r\n", "\r"}) {
            SCOPED_TRACE(line_end == "\r" ? "the same file with lone CR line ends"
                                          : "the same file with CR LF line ends");
            EXPECT_EQ(row.expected, describe(with_line_ends(row.bytes, line_end), row.expected));
        }
    }
}
