// Running a reader short of memory: while an allocation_limit lives, the heap
// allocations through operator new after the first ALLOWED ones fail with
// std::bad_alloc, as they would when memory runs out.
#pragma once

struct allocation_limit {
    explicit allocation_limit(int allowed);
    ~allocation_limit();
    allocation_limit(const allocation_limit &) = delete;
    allocation_limit &operator=(const allocation_limit &) = delete;
};
