// The stage steps of the sound engine's chain, one block per stage in chain order.
// A stage plugs in by adding its member object in its block of SoundEngine.h and calling it
// from its hooks here. Until then each hook is identity.
//
// Alignment: the processed path must stay exactly maxLatency + lookahead samples late, like
// the bypass path. Today the amplifier hook carries maxLatency (it passes the ampDry read,
// the gated input maxLatency late) and the output hook carries the lookahead (through
// lookaheadDelay, as the limiter will).

#include "engine/SoundEngine.h"

namespace suvel
{

//==============================================================================
// Input stage and noise gate: rawInput (already free of non-finite samples) -> gatedInput.

void SoundEngine::prepareInputStage (double)
{
}

void SoundEngine::resetInputStage() noexcept
{
}

void SoundEngine::runInputStage (const SliceValues& values) noexcept
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < values.numSamples; ++i)
            gatedInput[c][i] = rawInput[c][i];
}

//==============================================================================
// Amplifier: gatedInput -> left/right, maxLatency samples late; ampDry holds the gated
// input already aligned (the dry side of the blend).

double SoundEngine::prepareAmplifierStage (int, double)
{
    return 0.0;
}

void SoundEngine::sizeAmplifierAlignment (int)
{
}

void SoundEngine::resetAmplifier() noexcept
{
}

void SoundEngine::startAmplifierAt (int) noexcept
{
}

void SoundEngine::runAmplifier (float* left, float* right, const SliceValues& values) noexcept
{
    for (int i = 0; i < values.numSamples; ++i)
    {
        left[i] = ampDry[0][i];
        right[i] = ampDry[1][i];
    }
}

//==============================================================================
// Cabinet, microphones and room.

void SoundEngine::prepareCabinet (double)
{
}

void SoundEngine::resetCabinet() noexcept
{
}

void SoundEngine::runCabinet (float*, float*, const SliceValues&) noexcept
{
}

//==============================================================================
// Chorus.

void SoundEngine::prepareChorus (double)
{
}

void SoundEngine::resetChorus() noexcept
{
}

void SoundEngine::runChorus (float*, float*, const SliceValues&) noexcept
{
}

//==============================================================================
// Modulation: tremolo, motion and width.

void SoundEngine::prepareModulation (double)
{
}

void SoundEngine::resetModulation() noexcept
{
}

void SoundEngine::runModulation (float*, float*, const SliceValues&) noexcept
{
}

//==============================================================================
// Delay; what enters it is scaled by 1 - values.bypassAmount.

void SoundEngine::prepareDelay (double)
{
}

void SoundEngine::resetDelay() noexcept
{
}

void SoundEngine::clearDelayTails() noexcept
{
}

void SoundEngine::runDelay (float*, float*, const SliceValues&) noexcept
{
}

//==============================================================================
// Shimmer and reverb; what enters it is scaled by 1 - values.bypassAmount.

void SoundEngine::prepareReverb (double)
{
}

void SoundEngine::resetReverb() noexcept
{
}

void SoundEngine::clearReverbTails() noexcept
{
}

void SoundEngine::runReverb (float*, float*, const SliceValues&) noexcept
{
}

//==============================================================================
// Output stage: mix against mixDry, width, level, limiter, dither (ditherState). The frame
// applies the bypass mix and the final non-finite guard after this hook. lookaheadDelay is
// sized lookahead + 16 and cleared by the frame.

void SoundEngine::prepareOutputStage (double)
{
}

void SoundEngine::resetOutputStage() noexcept
{
}

void SoundEngine::runOutputStage (float* left, float* right, const SliceValues& values) noexcept
{
    for (int i = 0; i < values.numSamples; ++i)
    {
        lookaheadDelay[0].write (left[i]);
        lookaheadDelay[1].write (right[i]);
        left[i] = lookaheadDelay[0].readInteger (lookahead);
        right[i] = lookaheadDelay[1].readInteger (lookahead);
    }
}

} // namespace suvel
