// What the reader fuzz targets share: a page file in memory, and the checks
// that hold for every page whatever its bytes.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

// Ends the run loudly, so that libFuzzer keeps the input that broke the rule
// and the replay test fails.
#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : fail_fuzz_check(#condition, __FILE__, __LINE__))

[[noreturn]] void fail_fuzz_check(const char *condition, const char *file, int line);

struct memory_stream_closer {
    void operator()(std::FILE *stream) const { std::fclose(stream); }
};

// A read stream over BYTES, as the loader hands a page kind its open file.
// BYTES must outlive the stream.
std::unique_ptr<std::FILE, memory_stream_closer> open_memory_stream(std::string &bytes);

// How many line ends the page stream delivers for BYTES: each line feed, and
// each carriage return that is not the first half of a CR LF pair.
int count_line_ends(const std::string &bytes);

// BYTES with every line feed written as CR LF, which must read exactly as
// BYTES does; none when BYTES already holds a CR LF pair (its CR would then
// stand alone and read differently).
std::optional<std::string> make_crlf_twin(const std::string &bytes);
