// The stage steps of the sound engine's chain, one block per stage in chain order.
// A stage plugs in by adding its member object in its block of SoundEngine.h and calling it
// from its hooks here. Until then each hook is identity.
//
// Alignment: the processed path must stay exactly maxLatency + lookahead samples late, like
// the bypass path. Today the amplifier hook carries maxLatency (it passes the ampDry read,
// the gated input maxLatency late) and the output hook carries the lookahead (through
// lookaheadDelay, as the limiter will).

#include "engine/SoundEngine.h"

#include "core/ParameterRegistry.h"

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

namespace
{
    // Registry indices of a stage, looked up by id once; prepare makes the first lookup, so
    // the audio thread only ever reads them.
    struct CabinetIndices
    {
        int model, mic1, position1, mic2, position2, micBalance, room, roomSize, lowCut, highCut, mix, enabled;
    };

    const CabinetIndices& cabinetIndices()
    {
        static const CabinetIndices indices {
            indexOfParameter ("cab.model"), indexOfParameter ("cab.mic1"), indexOfParameter ("cab.position1"),
            indexOfParameter ("cab.mic2"), indexOfParameter ("cab.position2"), indexOfParameter ("cab.micBalance"),
            indexOfParameter ("cab.room"), indexOfParameter ("cab.roomSize"), indexOfParameter ("cab.lowcut"),
            indexOfParameter ("cab.highcut"), indexOfParameter ("cab.mix"), indexOfParameter ("cab.enabled")
        };
        return indices;
    }
}

void SoundEngine::prepareCabinet (double rate)
{
    cabinetIndices();
    cabinet.prepare (rate);
}

void SoundEngine::resetCabinet() noexcept
{
    cabinet.reset();
}

void SoundEngine::runCabinet (float* left, float* right, const SliceValues& values) noexcept
{
    const auto& ix = cabinetIndices();
    CabinetSettings s;
    s.model = values.value (ix.model);
    s.mic1 = values.value (ix.mic1);
    s.position1 = values.value (ix.position1);
    s.mic2 = values.value (ix.mic2);
    s.position2 = values.value (ix.position2);
    s.micBalance = values.value (ix.micBalance);
    s.room = values.value (ix.room);
    s.roomSize = values.value (ix.roomSize);
    s.lowCut = values.value (ix.lowCut);
    s.highCut = values.value (ix.highCut);
    cabinet.setup (s);

    for (int i = 0; i < values.numSamples; ++i)
        cabinet.process (left[i], right[i], values.ramped (ix.mix, i), values.ramped (ix.enabled, i),
                         values.rampedGain (gainCabLevel, i));
}

//==============================================================================
// Chorus.

namespace
{
    struct ChorusIndices
    {
        int rate, depth, lowCut, highCut, mix, enabled;
    };

    const ChorusIndices& chorusIndices()
    {
        static const ChorusIndices indices {
            indexOfParameter ("chorus.rate"), indexOfParameter ("chorus.depth"), indexOfParameter ("chorus.lowcut"),
            indexOfParameter ("chorus.highcut"), indexOfParameter ("chorus.mix"), indexOfParameter ("chorus.enabled")
        };
        return indices;
    }
}

void SoundEngine::prepareChorus (double rate)
{
    chorusIndices();
    chorus.prepare (rate);
}

void SoundEngine::resetChorus() noexcept
{
    chorus.reset();
}

void SoundEngine::runChorus (float* left, float* right, const SliceValues& values) noexcept
{
    const auto& ix = chorusIndices();
    ChorusSettings s;
    s.rate = values.value (ix.rate);
    s.depth = values.value (ix.depth);
    s.lowCut = values.value (ix.lowCut);
    s.highCut = values.value (ix.highCut);
    chorus.setup (s);

    for (int i = 0; i < values.numSamples; ++i)
        chorus.process (left[i], right[i], values.ramped (ix.mix, i), values.ramped (ix.enabled, i));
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

namespace
{
    struct DelayIndices
    {
        int time, sync, division, bpm, feedback, lowCut, highCut, pingPong, duck, enabled, mix;
    };

    const DelayIndices& delayIndices()
    {
        static const DelayIndices indices {
            indexOfParameter ("delay.time"), indexOfParameter ("delay.sync"), indexOfParameter ("delay.division"),
            indexOfParameter ("tempo.bpm"), indexOfParameter ("delay.feedback"), indexOfParameter ("delay.lowcut"),
            indexOfParameter ("delay.highcut"), indexOfParameter ("delay.pingpong"), indexOfParameter ("delay.duck"),
            indexOfParameter ("delay.enabled"), indexOfParameter ("delay.mix")
        };
        return indices;
    }
}

void SoundEngine::prepareDelay (double rate)
{
    delayIndices();
    delay.prepare (rate);
}

void SoundEngine::resetDelay() noexcept
{
    delay.reset();
}

void SoundEngine::clearDelayTails() noexcept
{
    delay.clearTail();
}

void SoundEngine::runDelay (float* left, float* right, const SliceValues& values) noexcept
{
    const auto& ix = delayIndices();
    DelaySettings s;
    s.time = values.value (ix.time);
    s.sync = values.value (ix.sync);
    s.division = values.value (ix.division);
    s.bpm = values.value (ix.bpm);
    s.feedback = values.value (ix.feedback);
    s.lowCut = values.value (ix.lowCut);
    s.highCut = values.value (ix.highCut);
    s.pingPong = values.value (ix.pingPong);
    s.duck = values.value (ix.duck);
    s.enabled = values.value (ix.enabled);
    s.bypassAmount = values.bypassAmount;
    delay.setup (s);

    for (int i = 0; i < values.numSamples; ++i)
        delay.process (left[i], right[i], values.ramped (ix.mix, i), values.ramped (ix.enabled, i));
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
