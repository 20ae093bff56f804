// Running a reader short of memory: the test binary's own operator new, which
// fails on demand and otherwise allocates as the library's does.
#include "allocation_limit.h"

#include <cstdlib>
#include <new>

namespace {

int allocations_left = -1;  // -1: no limit; the tests run on one thread

}  // namespace

allocation_limit::allocation_limit(int allowed) { allocations_left = allowed; }

allocation_limit::~allocation_limit() { allocations_left = -1; }

void *operator new(std::size_t size)
{
    if (allocations_left == 0)  // stays out of memory until the limit ends
        throw std::bad_alloc();
    if (allocations_left > 0)
        --allocations_left;
    if (void *block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void *block) noexcept { std::free(block); }

void operator delete(void *block, std::size_t) noexcept { std::free(block); }
