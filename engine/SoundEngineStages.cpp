// The stage steps of the sound engine's chain, one block per stage in chain order.
// A stage plugs in by adding its member object in its block of SoundEngine.h and calling it
// from its hooks here. Until then each hook is identity.
//
// Alignment: the processed path must stay exactly maxLatency + lookahead samples late, like
// the bypass path. Today the amplifier hook carries maxLatency (it passes the ampDry read,
// the gated input maxLatency late) and the output stage's limiter carries the lookahead.

#include "engine/SoundEngine.h"

#include "core/parameters/ParameterRegistry.h"

namespace suvel
{

//==============================================================================
// Input stage and noise gate: rawInput (already free of non-finite samples) -> gatedInput.

namespace
{
    // Registry indices of the input stage and the amplifier, looked up once by id. The first
    // lookup happens in prepare, never while processing.
    struct InputIndices
    {
        // Filled in declaration order from the braced list in inputIndices, so the order of these
        // names must match that list entry for entry.
        int phase, mono, mode, impedance, lowCut, threshold, attack, hold, release, range, gateEnabled;
    };

    // The function-local static is built on the first call, which C++ makes thread-safe, and every
    // later call returns the same object without any lookup.
    const InputIndices& inputIndices()
    {
        static const InputIndices indices {
            ParameterIndex::inputPhase, ParameterIndex::inputMono, ParameterIndex::inputMode,
            ParameterIndex::inputImpedance, ParameterIndex::inputLowcut,
            ParameterIndex::gateThreshold, ParameterIndex::gateAttack, ParameterIndex::gateHold,
            ParameterIndex::gateRelease, ParameterIndex::gateRange, ParameterIndex::gateEnabled
        };
        return indices;
    }

    struct AmplifierIndices
    {
        int enabled, gain, bass, middle, treble, presence, master, channel, blend;
    };

    const AmplifierIndices& amplifierIndices()
    {
        static const AmplifierIndices indices {
            ParameterIndex::ampEnabled, ParameterIndex::ampGain, ParameterIndex::ampBass,
            ParameterIndex::ampMiddle, ParameterIndex::ampTreble, ParameterIndex::ampPresence,
            ParameterIndex::ampMaster, ParameterIndex::ampChannel, ParameterIndex::ampBlend
        };
        return indices;
    }
}

void SoundEngine::prepareInputStage (double rate)
{
    // Called only to build the index table here, so no first-call construction is left for the
    // audio thread.
    inputIndices();
    inputStage.prepare (rate);
}

void SoundEngine::resetInputStage() noexcept
{
    inputStage.reset();
}

// Turns one slice's values into input stage settings; setup runs before process so the whole slice
// uses them, and process reads rawInput and writes gatedInput, which runAmplifier then reads.
void SoundEngine::runInputStage (const SliceValues& values) noexcept
{
    const auto& index = inputIndices();
    InputStage::Settings settings;
    settings.trimGainStart = values.gainStart[gainInputTrim];
    settings.trimGainEnd = values.gainEnd[gainInputTrim];
    // Switches count as on above 0.5, but line mode already at 0.5 exactly: a value of 0.5 gives
    // invertPhase false and lineMode true.
    settings.invertPhase = values.value (index.phase) > 0.5f;
    settings.mono = values.value (index.mono) > 0.5f;
    settings.lineMode = values.value (index.mode) >= 0.5f;
    settings.impedanceMOhm = values.value (index.impedance);
    settings.lowCutHz = values.value (index.lowCut);
    settings.gate.thresholdDb = values.value (index.threshold);
    settings.gate.attackMs = values.value (index.attack);
    settings.gate.holdMs = values.value (index.hold);
    settings.gate.releaseMs = values.value (index.release);
    settings.gate.rangeDb = values.value (index.range);
    // The gate switch is handed over as its slice-start and slice-end values rather than one
    // value, so the stage receives both ends of the slice.
    settings.gateEnabledStart = values.start[(size_t) index.gateEnabled];
    settings.gateEnabledEnd = values.end[(size_t) index.gateEnabled];

    inputStage.setup (settings);
    inputStage.process (rawInput[0], rawInput[1], gatedInput[0], gatedInput[1], values.numSamples);
}

//==============================================================================
// Amplifier: gatedInput -> left/right, maxLatency samples late; ampDry holds the gated
// input already aligned (the dry side of the blend).

double SoundEngine::prepareAmplifierStage (int stageIndex, double rate)
{
    // Builds the amplifier index table before any processing, as the input stage does.
    amplifierIndices();
    // Hands back whatever the stage's own prepareStage returns for that stage index.
    return amplifier.prepareStage (stageIndex, rate);
}

void SoundEngine::sizeAmplifierAlignment (int)
{
    // The stage index is ignored: the amplifier is given the engine's single maxLatency, so this
    // must run after maxLatency is known.
    amplifier.setLatency (maxLatency);
}

void SoundEngine::resetAmplifier() noexcept
{
    amplifier.reset();
}

void SoundEngine::startAmplifierAt (int selectedStage) noexcept
{
    amplifier.startAt (selectedStage);
}

// Gain, master, channel, blend, enabled and level go over as start and end pairs so the amplifier
// can move them within the slice; the tone controls and oversampling take only the slice value.
void SoundEngine::runAmplifier (float* left, float* right, const SliceValues& values) noexcept
{
    const auto& index = amplifierIndices();
    auto from = [&values] (int i) { return values.start[(size_t) i]; };
    auto to = [&values] (int i) { return values.end[(size_t) i]; };

    Amplifier::Settings settings;
    settings.gainStart = from (index.gain);
    settings.gainEnd = to (index.gain);
    settings.masterDbStart = from (index.master);
    settings.masterDbEnd = to (index.master);
    // The voicing weight follows the smoothed channel value, so a switch crossfades the voicings.
    settings.channelStart = from (index.channel);
    // channelStart comes from start, the smoothed slice-start value, so both ends of the channel
    // weight lie on the same smoothed glide.
    settings.channelEnd = values.smoothedEnd[(size_t) index.channel];
    settings.bass = to (index.bass);
    settings.middle = to (index.middle);
    settings.treble = to (index.treble);
    settings.presence = to (index.presence);
    // Read straight from ParameterIndex rather than the table above, and truncated toward zero, so
    // 1.9 gives 1.
    settings.oversampling = (int) to (ParameterIndex::engineOversampling);
    settings.blendStart = from (index.blend);
    settings.blendEnd = to (index.blend);
    settings.enabledStart = from (index.enabled);
    settings.enabledEnd = to (index.enabled);
    settings.levelGainStart = values.gainStart[gainAmpLevel];
    settings.levelGainEnd = values.gainEnd[gainAmpLevel];

    // The amplifier reads gatedInput, not what left and right hold on entry; those buffers are
    // overwritten with its output.
    amplifier.process (gatedInput[0], gatedInput[1], ampDry[0], ampDry[1], left, right, values.numSamples, settings);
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

    // Same one-time table as for the input stage; prepareCabinet builds it before processing.
    const CabinetIndices& cabinetIndices()
    {
        static const CabinetIndices indices {
            ParameterIndex::cabModel, ParameterIndex::cabMic1, ParameterIndex::cabPosition1,
            ParameterIndex::cabMic2, ParameterIndex::cabPosition2, ParameterIndex::cabMicBalance,
            ParameterIndex::cabRoom, ParameterIndex::cabRoomSize, ParameterIndex::cabLowcut,
            ParameterIndex::cabHighcut, ParameterIndex::cabMix, ParameterIndex::cabEnabled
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

// Selections such as model, microphones, positions and room are set once per slice; mix, enabled
// and level are expanded sample by sample into linear ramps that reach the slice value on the last
// sample.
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

    // Stack arrays sized for the largest slice; process cuts calls into slices of at most
    // maxSliceSize, and only the first numSamples entries are filled.
    float mix[maxSliceSize], enabled[maxSliceSize], level[maxSliceSize];
    for (int i = 0; i < values.numSamples; ++i)
    {
        mix[i] = values.ramped (ix.mix, i);
        enabled[i] = values.ramped (ix.enabled, i);
        // The ramp runs between linear gains already converted from dB, so it is linear in gain:
        // -6 dB to 0 dB goes from about 0.501 to 1.0.
        level[i] = values.rampedGain (gainCabLevel, i);
    }
    cabinet.process (left, right, values.numSamples, mix, enabled, level);
}

//==============================================================================
// Chorus.

namespace
{
    struct ChorusIndices
    {
        int rate, depth, lowCut, highCut, mix, enabled;
    };

    // Chorus indices, built once on the first call and read-only afterwards.
    const ChorusIndices& chorusIndices()
    {
        static const ChorusIndices indices {
            ParameterIndex::chorusRate, ParameterIndex::chorusDepth, ParameterIndex::chorusLowcut,
            ParameterIndex::chorusHighcut, ParameterIndex::chorusMix, ParameterIndex::chorusEnabled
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

// Rate, depth and filter corners are fixed for the slice; mix and enabled are expanded into
// per-sample ramps like the cabinet's.
void SoundEngine::runChorus (float* left, float* right, const SliceValues& values) noexcept
{
    const auto& ix = chorusIndices();
    ChorusSettings s;
    s.rate = values.value (ix.rate);
    s.depth = values.value (ix.depth);
    s.lowCut = values.value (ix.lowCut);
    s.highCut = values.value (ix.highCut);
    chorus.setup (s);

    float mix[maxSliceSize], enabled[maxSliceSize];
    for (int i = 0; i < values.numSamples; ++i)
    {
        mix[i] = values.ramped (ix.mix, i);
        enabled[i] = values.ramped (ix.enabled, i);
    }
    chorus.process (left, right, values.numSamples, mix, enabled);
}

//==============================================================================
// Modulation: tremolo, motion and width.

namespace
{
    // Default member initializers fill every field, so the default-constructed static below needs
    // no list; modulation, reverb and output all share this one table.
    struct LateStageIndices
    {
        int bpm = ParameterIndex::tempoBpm;
        int tremoloRate = ParameterIndex::modTremRate;
        int tremoloDepth = ParameterIndex::modTremDepth;
        int tremoloSync = ParameterIndex::modTremSync;
        int tremoloDivision = ParameterIndex::modTremDivision;
        int motion = ParameterIndex::modMotion;
        int modWidth = ParameterIndex::modWidth;
        int modBlend = ParameterIndex::modBlend;
        int modEnabled = ParameterIndex::modEnabled;
        int shimmer = ParameterIndex::modShimmer;
        int reverbEnabled = ParameterIndex::reverbEnabled;
        int reverbType = ParameterIndex::reverbType;
        int reverbDecay = ParameterIndex::reverbDecay;
        int reverbPredelay = ParameterIndex::reverbPredelay;
        int reverbSize = ParameterIndex::reverbSize;
        int reverbMix = ParameterIndex::reverbMix;
        int reverbLowCut = ParameterIndex::reverbLowcut;
        int reverbHighCut = ParameterIndex::reverbHighcut;
        int reverbDuck = ParameterIndex::reverbDuck;
        int outputWidth = ParameterIndex::outputWidth;
        int outputMix = ParameterIndex::outputMix;
        int outputMono = ParameterIndex::outputMono;
        int outputPhase = ParameterIndex::outputPhase;
        int outputLimiter = ParameterIndex::outputLimiter;
        int outputCeiling = ParameterIndex::outputCeiling;
        int outputRouting = ParameterIndex::outputRouting;
        int outputDither = ParameterIndex::outputDither;
    };

    // Looked up on the first prepare, never on the audio thread.
    const LateStageIndices& lateStageIndices()
    {
        // Built on the first call, which prepareModulation, prepareReverb and prepareOutputStage
        // each make before processing.
        static const LateStageIndices indices;
        return indices;
    }

    // Unlike SliceValues::ramp, this ramp also carries the slice length, for stages that take a
    // ramp instead of per-sample arrays.
    SliceRamp rampOf (const SliceValues& values, int index) noexcept
    {
        return { values.start[(size_t) index], values.end[(size_t) index], values.numSamples };
    }
}

void SoundEngine::prepareModulation (double rate)
{
    lateStageIndices();
    modulation.prepare (rate);
}

void SoundEngine::resetModulation() noexcept
{
    modulation.reset();
}

// Tremolo, tempo, motion and width are fixed for the slice; blend and enabled go over as ramps
// with the slice length.
void SoundEngine::runModulation (float* left, float* right, const SliceValues& values) noexcept
{
    const auto& x = lateStageIndices();
    ModulationSettings settings;
    settings.tremoloRate = values.value (x.tremoloRate);
    settings.tremoloDepth = values.value (x.tremoloDepth);
    settings.tremoloSync = values.value (x.tremoloSync) > 0.5f;
    // The division index is truncated toward zero, so a value of 2.7 selects division 2.
    settings.tremoloDivision = (int) values.value (x.tremoloDivision);
    settings.bpm = values.value (x.bpm);
    settings.motion = values.value (x.motion);
    settings.width = values.value (x.modWidth);
    modulation.setup (settings);
    modulation.process (left, right, values.numSamples, rampOf (values, x.modBlend), rampOf (values, x.modEnabled));
}

//==============================================================================
// Delay; what enters it is scaled by 1 - values.bypassAmount.

namespace
{
    struct DelayIndices
    {
        int time, sync, division, bpm, feedback, lowCut, highCut, pingPong, duck, enabled, mix;
    };

    // Delay indices; tempoBpm appears here as well as in the late-stage table, each table holding
    // its own copy.
    const DelayIndices& delayIndices()
    {
        static const DelayIndices indices {
            ParameterIndex::delayTime, ParameterIndex::delaySync, ParameterIndex::delayDivision,
            ParameterIndex::tempoBpm, ParameterIndex::delayFeedback, ParameterIndex::delayLowcut,
            ParameterIndex::delayHighcut, ParameterIndex::delayPingpong, ParameterIndex::delayDuck,
            ParameterIndex::delayEnabled, ParameterIndex::delayMix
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
    delay.clearTails();
}

// Time and tempo are read from target, the rest from the slice values; mix and enabled become
// per-sample ramps.
void SoundEngine::runDelay (float* left, float* right, const SliceValues& values) noexcept
{
    const auto& ix = delayIndices();
    DelaySettings s;
    // The time goes straight to its target: the stage fades once from the sounding tap to the
    // new one, where the smoothed glide would start one fade after another.
    s.time = values.target[(size_t) ix.time];
    s.sync = values.value (ix.sync);
    s.division = values.value (ix.division);
    // Tempo is also taken unsmoothed, so a synced delay time derived from it changes in one step
    // rather than gliding through many values.
    s.bpm = values.target[(size_t) ix.bpm];
    s.feedback = values.value (ix.feedback);
    s.lowCut = values.value (ix.lowCut);
    s.highCut = values.value (ix.highCut);
    s.pingPong = values.value (ix.pingPong);
    s.duck = values.value (ix.duck);
    s.enabled = values.value (ix.enabled);
    // The stage receives the bypass amount itself: at 0.25, for example, three quarters of the
    // signal still enters.
    s.bypassAmount = values.bypassAmount;
    delay.setup (s);

    float mix[maxSliceSize], enabled[maxSliceSize];
    for (int i = 0; i < values.numSamples; ++i)
    {
        mix[i] = values.ramped (ix.mix, i);
        enabled[i] = values.ramped (ix.enabled, i);
    }
    delay.process (left, right, values.numSamples, mix, enabled);
}

//==============================================================================
// Shimmer and reverb; what enters it is scaled by 1 - values.bypassAmount.

void SoundEngine::prepareReverb (double rate)
{
    // Reuses the late-stage table; shimmer and reverb are prepared together because the shimmer
    // feeds the reverb input.
    lateStageIndices();
    shimmer.prepare (rate);
    reverb.prepare (rate);
}

void SoundEngine::resetReverb() noexcept
{
    // The shimmer is reset with the reverb, so no signal held by the shimmer survives a reset.
    shimmer.reset();
    reverb.reset();
}

void SoundEngine::clearReverbTails() noexcept
{
    // The shimmer's held signal is cleared together with the reverb's, so releasing a full bypass
    // replays nothing from either.
    shimmer.clearTails();
    reverb.clearTails();
}

void SoundEngine::runReverb (float* left, float* right, const SliceValues& values) noexcept
{
    const auto& x = lateStageIndices();
    ReverbSettings settings;
    settings.type = (int) values.value (x.reverbType);
    // The size goes straight to its target: the stage moves the network over in one crossfade.
    settings.size = values.target[(size_t) x.reverbSize];
    settings.decay = values.value (x.reverbDecay);
    settings.predelay = values.value (x.reverbPredelay);
    settings.lowCut = values.value (x.reverbLowCut);
    settings.highCut = values.value (x.reverbHighCut);
    settings.duck = values.value (x.reverbDuck);
    settings.shimmer = values.value (x.shimmer);
    // The shimmer takes no settings: setup only redesigns its filters and window for the current
    // rate, once per slice.
    shimmer.setup();
    reverb.setup (settings);

    const int n = values.numSamples;
    // Runs before the reverb, which changes left and right in place, so the shimmer sees the
    // signal as it enters this section.
    shimmer.process (left, right, shimmerSignal[0], shimmerSignal[1], n);
    // The level argument multiplies the reverb switch by what the bypass leaves: enabled 1 with
    // bypass 0.5 gives 0.5, and full bypass gives 0.
    reverb.process (left, right, shimmerSignal[0], shimmerSignal[1], n,
                    values.value (x.reverbEnabled) * (1.0f - values.bypassAmount),
                    rampOf (values, x.reverbMix), rampOf (values, x.reverbEnabled));
}

//==============================================================================
// Output stage: mix against mixDry, width, level, limiter, dither; the limiter's lookahead
// carries the lookahead part of the latency. The frame applies the bypass mix and the final
// non-finite guard after this hook.

void SoundEngine::prepareOutputStage (double rate)
{
    lateStageIndices();
    // The output stage is given the engine's lookahead, the same count the bypass path adds on top
    // of maxLatency, so both paths leave equally late.
    output.prepare (rate, lookahead);
}

void SoundEngine::resetOutputStage() noexcept
{
    output.reset();
}

// Switches count as on above 0.5; width and ceiling pass through as slice values; the mix and the
// output level go over as ramps.
void SoundEngine::runOutputStage (float* left, float* right, const SliceValues& values) noexcept
{
    const auto& x = lateStageIndices();
    OutputSettings settings;
    settings.width = values.value (x.outputWidth);
    settings.mono = values.value (x.outputMono) > 0.5f;
    settings.dualMono = values.value (x.outputRouting) > 0.5f;
    settings.invert = values.value (x.outputPhase) > 0.5f;
    settings.limiter = values.value (x.outputLimiter) > 0.5f;
    settings.ceiling = values.value (x.outputCeiling);
    // Maps the dither value to three modes: below 0.5 gives 0, from 0.5 to below 1.5 gives 1,
    // anything else gives 2; for example 1.5 gives 2.
    settings.dither = values.value (x.outputDither) < 0.5f ? 0 : (values.value (x.outputDither) < 1.5f ? 1 : 2);
    output.setup (settings);
    // mixDry is the raw input maxLatency late, the dry side of the mix; the output level is a ramp
    // of linear gains from gainStart to gainEnd.
    output.process (left, right, mixDry[0], mixDry[1], values.numSamples, rampOf (values, x.outputMix),
                    { values.gainStart[gainOutputLevel], values.gainEnd[gainOutputLevel], values.numSamples });
}

} // namespace suvel
