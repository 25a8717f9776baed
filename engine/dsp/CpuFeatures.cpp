#include "engine/dsp/CpuFeatures.h"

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

} // namespace suvel
