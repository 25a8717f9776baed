#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/SoundEngine.h"

namespace suvel
{

/** Which of the processor's two engine instances runs, and the 50 ms crossfade between them. After
    a change of many values at once the standby engine, freshly reset, starts at the new values and
    fades in while the running one goes on with the values it had and fades out; then the engine
    that faded in simply continues as the running one. */
class EngineCrossfade
{
public:
    EngineCrossfade (SoundEngine& first, SoundEngine& second) noexcept : engines { &first, &second } {}

    /** The first engine runs, no crossfade; a crossfade lasts 50 ms at the rate (at least 1 sample). */
    void prepare (double sampleRate) noexcept;

    bool isFading() const noexcept { return fading; }

    /** Resets the standby engine and starts fading to it; the running engine goes on with `from`. */
    void start (const ParameterSnapshot& from, const ParameterSnapshot& to) noexcept;

    /** The engine that does not run (or, while fading, the one fading in). */
    SoundEngine& getStandbyEngine() noexcept { return *engines[1 - activeEngine]; }

    /** The values the engine fading in was started at. */
    const ParameterSnapshot& getTarget() const noexcept { return fadeToSnapshot; }

    /** One chunk in place through the running engine with `values`; while fading, through both, the
        standby engine with `values` on a copy in standbyLeft and standbyRight, mixed sample by
        sample by the crossfade's weight. */
    void process (float* left, float* right, float* standbyLeft, float* standbyRight, int numSamples,
                  const float* values, bool bypassed) noexcept;

private:
    SoundEngine* engines[2];
    ParameterSnapshot fadeFromSnapshot {}, fadeToSnapshot {};
    int activeEngine = 0;   // index of the running engine
    int fadePosition = 0;   // samples of the running crossfade done so far
    int fadeLength = 1;     // crossfade length in samples
    bool fading = false;
};

} // namespace suvel
