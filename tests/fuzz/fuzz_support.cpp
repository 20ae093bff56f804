// What the reader fuzz targets share: a page file in memory, and the checks
// that hold for every page whatever its bytes.
#include "fuzz_support.h"

#include <cstdlib>

void fail_fuzz_check(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

std::unique_ptr<std::FILE, memory_stream_closer> open_memory_stream(std::string &bytes)
{
    // An empty buffer is a valid stream since glibc 2.22; it reads as the end at once.
    std::unique_ptr<std::FILE, memory_stream_closer> stream(fmemopen(bytes.data(), bytes.size(), "r"));
    FUZZ_CHECK(stream != nullptr);
    return stream;
}

int count_line_ends(const std::string &bytes)
{
    int count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            ++count;
        else if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            ++count;
    }
    return count;
}

std::optional<std::string> make_crlf_twin(const std::string &bytes)
{
    if (bytes.find("\r\n") != std::string::npos)
        return std::nullopt;
    std::string twin;
    twin.reserve(bytes.size() * 2);
    for (char c : bytes) {
        if (c == '\n')
            twin += '\r';
        twin += c;
    }
    return twin;
}
