// Every block given back through operator delete is wiped first.
//
// The app decrypts device names, ids and keys into ordinary strings: the
// labels that show them, the layout's copies, the renderer's cache keys,
// the temporaries of a sort or a lookup. Each of those buffers goes back to
// the allocator some time, and glibc leaves the bytes in place; a core dump
// or a look at the process memory would then read the device list long
// after the administrator logged out. Wiping at this one place covers every
// C++ allocation of the program, whichever code made it. The cost is one
// memset of the block per delete.
//
// Only the app program links this (a replacement of the global operator
// delete belongs to the program, not to a library); a sanitizer build keeps
// the sanitizer's own allocator.
#include <malloc.h>
#include <string.h>

#include <cstdlib>
#include <new>

namespace {

void WipeAndFree(void* block) noexcept
{
    if (!block)
        return;
    // explicit_bzero, not memset: a store into memory that is freed next is
    // exactly what an optimiser may drop.
    explicit_bzero(block, malloc_usable_size(block));
    std::free(block);
}

} // namespace

void operator delete(void* block) noexcept
{
    WipeAndFree(block);
}
void operator delete[](void* block) noexcept
{
    WipeAndFree(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    WipeAndFree(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    WipeAndFree(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    WipeAndFree(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    WipeAndFree(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    WipeAndFree(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    WipeAndFree(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    WipeAndFree(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    WipeAndFree(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    WipeAndFree(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    WipeAndFree(block);
}
