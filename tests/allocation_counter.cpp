// The allocation counter: the C library's allocators replaced by ones that
// count, then hand over to the C library's own.

#include "tests/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// Belongs to the thread that calls startCounting, so the same thread must call stopCounting to
// lower it again.
thread_local bool countingThisThread = false;
std::atomic<bool> countingEveryThread { false };
std::atomic<long> counted { 0 };

// Runs inside the allocators themselves, so nothing here may allocate or it would call itself
// without end. Relaxed order is enough because the counter only adds up calls and guards no other
// data.
inline void countOne() noexcept
{
    if (countingThisThread || countingEveryThread.load (std::memory_order_relaxed))
        counted.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

namespace vell::testkit
{
void startCounting (Counted who)
{
    // Zeroed before either flag goes up, so the first allocation counted lands on a fresh total.
    counted.store (0);
    if (who == Counted::thisThread)
        countingThisThread = true;
    else
        countingEveryThread.store (true);
}

// Lowers both flags, as it is not told which one startCounting raised.
long stopCounting()
{
    countingThisThread = false;
    countingEveryThread.store (false);
    return counted.load();
}
} // namespace vell::testkit

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// Only the C++ operators are replaced in a sanitizer's build, so a direct call to malloc goes
// uncounted.
bool vell::testkit::countsEveryAllocator() { return false; }

namespace
{
// Serves the throwing and the nothrow operators alike, so failure is a null pointer and not an
// exception. An alignment of 0 means the ordinary one.
void* allocate (std::size_t size, std::size_t alignment) noexcept
{
    countOne();
    // malloc may answer a request for 0 bytes with null, which allocateOrThrow would take for a
    // failure.
    if (size == 0)
        size = 1;
    if (alignment <= alignof (std::max_align_t))
        return std::malloc (size);
    void* p = nullptr;
    // The status decides, not p, whose value posix_memalign leaves open when it fails.
    return posix_memalign (&p, alignment, size) == 0 ? p : nullptr;
}

void* allocateOrThrow (std::size_t size, std::size_t alignment)
{
    if (void* p = allocate (size, alignment))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocateOrThrow (size, 0); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size, 0); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateOrThrow (size, (std::size_t) a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size, 0); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size, 0); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate (size, (std::size_t) a);
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate (size, (std::size_t) a);
}
// Every form of delete can use free, since malloc and posix_memalign both give blocks that it
// accepts; size and alignment are not needed.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }

#else

bool vell::testkit::countsEveryAllocator() { return true; }

// glibc's own entry points, which its public allocators forward to.
extern "C"
{
// The replacements below must call these names: calling malloc from within malloc would recurse.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void* __libc_valloc (std::size_t);
void* __libc_pvalloc (std::size_t);

// free is not replaced, because the blocks still come from glibc's own heap.
void* malloc (std::size_t size)
{
    countOne();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    countOne();
    return __libc_calloc (count, size);
}

// Counts each call, even one that resizes a block in place.
void* realloc (void* p, std::size_t size)
{
    countOne();
    return __libc_realloc (p, size);
}

void* reallocarray (void* p, std::size_t count, std::size_t size)
{
    std::size_t bytes = 0;
    // A product too large for size_t fails here, before realloc is reached, so the old block stays
    // valid and nothing is counted.
    if (__builtin_mul_overflow (count, size, &bytes))
    {
        errno = ENOMEM;
        return nullptr;
    }
    // The realloc above does the counting; a countOne here would count the call twice.
    return realloc (p, bytes);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    countOne();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countOne();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is 32 and
    // is refused. The error is returned, not put in errno.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    countOne();
    void* p = __libc_memalign (alignment, size);
    // On failure the caller's pointer is left untouched.
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}

void* valloc (std::size_t size)
{
    countOne();
    return __libc_valloc (size);
}

void* pvalloc (std::size_t size)
{
    countOne();
    return __libc_pvalloc (size);
}
}

#endif
