#pragma once

// Counts heap allocations: every malloc, calloc and realloc of the program
// (operator new included, and the framework's own heap blocks) goes through
// here, and those made while `countAllocations` is set are counted in
// `allocationsInProcess`. It replaces the global allocation functions, so
// include it in exactly one source file of a benchmark program.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
}

namespace
{
std::atomic<bool> countAllocations { false };
std::atomic<long> allocationsInProcess { 0 };

void count()
{
    if (countAllocations.load (std::memory_order_relaxed))
        allocationsInProcess.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (std::size_t size, std::size_t alignment = 0)
{
    if (size == 0)
        size = 1;

    if (alignment > alignof (std::max_align_t))
    {
        count();
        void* p = nullptr;
        return posix_memalign (&p, alignment, size) == 0 ? p : nullptr;
    }
    return std::malloc (size);
}
} // namespace

extern "C"
{
void* malloc (std::size_t size)
{
    count();
    return __libc_malloc (size);
}
void* calloc (std::size_t n, std::size_t size)
{
    count();
    return __libc_calloc (n, size);
}
void* realloc (void* p, std::size_t size)
{
    count();
    return __libc_realloc (p, size);
}
}

void* operator new (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a)
{
    if (auto* p = allocate (size, (std::size_t) a))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t a) { return operator new (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
