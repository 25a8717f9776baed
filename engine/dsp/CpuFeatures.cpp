#include "engine/dsp/CpuFeatures.h"

#if SUVEL_WIDE_VECTOR_CODE
 #include <cpuid.h>
#endif

namespace suvel
{

bool wideVectorsAvailable() noexcept
{
#if ! SUVEL_WIDE_VECTOR_CODE
    return false;
#elif defined(_WIN32) && ! defined(__clang__) && ! SUVEL_UNALIGNED_VECTOR_MOVES
    // GCC's spills of 32-byte registers would fault on a 16-byte aligned stack (CMakeLists.txt).
    return false;
#else
    static const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }();
    return has;
#endif
}

bool widestVectorsAvailable() noexcept
{
#if ! SUVEL_WIDE_VECTOR_CODE
    return false;
#else
    static const bool has = []
    {
        if (! wideVectorsAvailable())
            return false;

        __builtin_cpu_init();

        if (! (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vl")))
            return false;

        // The processor having AVX-512 is not enough: the system must save its state on a switch,
        // XCR0's bits 1 and 2 (SSE, AVX) and 5 to 7 (opmask, upper halves of ZMM0-15, ZMM16-31).
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;

        if (__get_cpuid (1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0)
            return false;

        unsigned low = 0, high = 0;
        asm volatile ("xgetbv" : "=a" (low), "=d" (high) : "c" (0));
        return (low & 0xe6u) == 0xe6u;
    }();
    return has;
#endif
}

} // namespace suvel
