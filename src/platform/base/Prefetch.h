// Asking early for the record a list entry points to.
//
// The records of a long list of pointers lie anywhere in the heap, and a
// pass that does little with each (a save writing it out, a merge reading
// its id) spends its time waiting for memory. Asking for the record a few
// places ahead overlaps those fetches:
//
//   for (size_t i = 0; i < list.size(); ++i) {
//       PrefetchPointee(list, i + kPrefetchDistance);
//       Use(*list[i]);
//   }
#pragma once

#include <cstddef>
#include <vector>

namespace kwo::platform {

// How far ahead a pass asks: far enough to cover a fetch from memory, near
// enough that what it asked for is still in the cache when it gets there.
inline constexpr size_t kPrefetchDistance = 8;

// The first 256 bytes of the record list[i] points to; nothing past the
// end of the list or for a null entry.
template <class Pointer> void PrefetchPointee(const std::vector<Pointer>& list, size_t i)
{
    if (i >= list.size() || !list[i])
        return;
    const char* record = reinterpret_cast<const char*>(&*list[i]);
    for (size_t line = 0; line < sizeof(*list[i]) && line < 256; line += 64)
        __builtin_prefetch(record + line);
}

} // namespace kwo::platform
