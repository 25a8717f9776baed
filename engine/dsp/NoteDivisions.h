#pragma once

namespace suvel
{

/** Number of note divisions, "1/32" ... "1/1". */
constexpr int numNoteDivisions = 12;

/** Length in beats (quarter notes) of a note division choice; out-of-range indices are
    clamped to the table. */
inline double noteDivisionBeats (int division) noexcept
{
    constexpr double beats[numNoteDivisions] { 0.125, 1.0 / 6.0, 0.25, 1.0 / 3.0, 0.375, 0.5,
                                               2.0 / 3.0, 0.75, 1.0, 1.5, 2.0, 4.0 };
    return beats[division < 0 ? 0 : (division >= numNoteDivisions ? numNoteDivisions - 1 : division)];
}

} // namespace suvel
