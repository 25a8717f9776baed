#pragma once

// 1 where the compiler can build AVX2 code beside the baseline, to be picked at run time (GCC and
// Clang on x86); every AVX2 body is compiled under it.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
 #define SUVEL_WIDE_VECTOR_CODE 1
#else
 #define SUVEL_WIDE_VECTOR_CODE 0
#endif

namespace suvel
{

/** Whether this program may run its AVX2 and FMA code here: the processor has them, the system
    saves their registers, and the build's code is safe on this system (a Windows build made with
    GCC only where its assembler made every vector move unaligned: GCC spills 32-byte registers
    with aligned moves to a stack Windows aligns to 16 bytes). Asked of the processor once, so the
    first call belongs off the audio thread. Whether the vector paths take it is wideVectorsInUse()
    (VectorPath.h). */
bool wideVectorsAvailable() noexcept;

/** Whether, besides wideVectorsAvailable(), the processor has AVX-512 (its foundation, DQ and VL
    parts) and the system saves its registers: the opmask and the whole ZMM state. Asked of the
    processor once, like wideVectorsAvailable(). Whether the vector paths take it is
    widestVectorsInUse() (VectorPath.h). */
bool widestVectorsAvailable() noexcept;

} // namespace suvel
