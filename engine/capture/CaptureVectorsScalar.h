#pragma once

#include <cmath>

namespace suvel::capturevectors
{

/** The capture kernels' operations one value at a time in plain float arithmetic, each rounded as
    the baseline unit rounds it (a multiply then an add; minimum and maximum keep the second value
    where the first is not less or greater, as its instructions do). A comparison gives 1 or 0, which
    `select` reads as true or false. The twin the vector forms are checked against. */
struct Scalar
{
    using Reg = float;
    static constexpr int width = 1;

    static Reg load (const float* p) noexcept { return *p; }
    static void store (float* p, Reg a) noexcept { *p = a; }
    static Reg set1 (float v) noexcept { return v; }
    static Reg add (Reg a, Reg b) noexcept { return a + b; }
    static Reg mul (Reg a, Reg b) noexcept { return a * b; }
    static Reg div (Reg a, Reg b) noexcept { return a / b; }
    static Reg mulAdd (Reg a, Reg b, Reg c) noexcept { return mul (a, b) + c; }
    static Reg min (Reg a, Reg b) noexcept { return a < b ? a : b; }
    static Reg max (Reg a, Reg b) noexcept { return a > b ? a : b; }
    static Reg greater (Reg a, Reg b) noexcept { return a > b ? 1.0f : 0.0f; }
    static Reg magnitude (Reg a) noexcept { return std::fabs (a); }
    static Reg unitWithSignOf (Reg a) noexcept { return std::copysign (1.0f, a); }
    static Reg select (Reg mask, Reg a, Reg b) noexcept { return mask != 0.0f ? a : b; }
};

} // namespace suvel::capturevectors
