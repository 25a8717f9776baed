#pragma once

#include "engine/dsp/VectorPath.h"

namespace suvel::test
{

/** Sets the vector path switch for its lifetime, then puts back what it was: a test that picks a
    vector unit leaves the baseline run's choice to the tests after it. */
class ScopedWideVectors
{
public:
    explicit ScopedWideVectors (bool allowed) noexcept : previous (wideVectorsAllowed()) { allowWideVectors (allowed); }
    ~ScopedWideVectors() { allowWideVectors (previous); }

    ScopedWideVectors (const ScopedWideVectors&) = delete;
    ScopedWideVectors& operator= (const ScopedWideVectors&) = delete;

private:
    const bool previous;
};

} // namespace suvel::test
