#include "engine/SoundEngine.h"

namespace suvel
{

void SoundEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void SoundEngine::reset() {}

void SoundEngine::process (float*, float*, int, const float*, bool) noexcept {}

} // namespace suvel
