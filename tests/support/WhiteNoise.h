#pragma once

#include <random>
#include <vector>

namespace suvel::test
{

/** n samples of uniform white noise within +-amplitude, the same for the same seed. */
inline std::vector<float> whiteNoise (size_t n, float amplitude, unsigned seed)
{
    std::minstd_rand random (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    std::vector<float> x (n);
    for (auto& v : x)
        v = d (random);
    return x;
}

} // namespace suvel::test
