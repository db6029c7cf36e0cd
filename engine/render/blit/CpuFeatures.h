// What the processor offers beyond the target's baseline, asked once at run time, so that one build
// runs everywhere and uses the wider vector unit where it is there. Any thread.
#pragma once

// True when the processor has AVX2.
inline bool CpuHasAvx2()
{
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}
