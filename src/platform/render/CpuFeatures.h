// Whether the processor runs AVX2, asked once: the pixel loops that have an
// AVX2 form choose it at run time, so one build serves every x86-64. A
// function's own static, so it is answered even for a static initialiser.
#pragma once

namespace kwo::platform {

inline bool HasAvx2()
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

} // namespace kwo::platform
