/*
 * Builds each stage's Settings for one slice from that slice's parameter values, one free function
 * per stage. Switch-like parameters go through isOn, settings read with ramp or gainRamp keep the
 * slice's ramped form, and the rest take value() directly. Every function is independent and
 * noexcept, so the chain may call them in any order each slice. outputSettings also hands on the
 * dry input pointers, and the delay and reverb settings also copy the slice's bypassAmount.
 */
#include "engine/StageSettings.h"

namespace suvel
{

namespace P = ParameterIndex;

namespace
{
    // A switch counts as on only strictly above 0.5, so exactly 0.5 reads as off.
    bool isOn (const SliceValues& values, int index) noexcept { return values.value (index) > 0.5f; }
}

InputStage::Settings inputSettings (const SliceValues& v) noexcept
{
    InputStage::Settings s;
    s.trimGain = v.gainRamp (gainInputTrim);
    s.invertPhase = isOn (v, P::inputPhase);
    s.mono = isOn (v, P::inputMono);
    // Unlike isOn this uses >=, so an input mode of exactly 0.5 selects line mode.
    s.lineMode = v.value (P::inputMode) >= 0.5f;
    s.impedanceMOhm = v.value (P::inputImpedance);
    s.lowCutHz = v.value (P::inputLowcut);
    s.gate.thresholdDb = v.value (P::gateThreshold);
    s.gate.attackMs = v.value (P::gateAttack);
    s.gate.holdMs = v.value (P::gateHold);
    s.gate.releaseMs = v.value (P::gateRelease);
    s.gate.rangeDb = v.value (P::gateRange);
    // The enable flags, here and in the later stages, are read with ramp rather than isOn, so each
    // stage gets the ramped value instead of a plain bool.
    s.gateEnabled = v.ramp (P::gateEnabled);
    return s;
}

AmplifierStage::Settings amplifierSettings (const SliceValues& v) noexcept
{
    AmplifierStage::Settings s;
    s.gain = v.ramp (P::ampGain);
    s.masterDb = v.ramp (P::ampMaster);
    // The channel is smoothed, so a switch crossfades the voicings.
    s.channel = v.ramp (P::ampChannel);
    s.bass = v.value (P::ampBass);
    s.middle = v.value (P::ampMiddle);
    s.treble = v.value (P::ampTreble);
    s.presence = v.value (P::ampPresence);
    // The cast truncates toward zero, so a value of 1.9 gives oversampling 1.
    s.oversampling = (int) v.value (P::engineOversampling);
    s.blend = v.ramp (P::ampBlend);
    s.enabled = v.ramp (P::ampEnabled);
    s.levelGain = v.gainRamp (gainAmpLevel);
    return s;
}

CabinetStage::Settings cabinetSettings (const SliceValues& v) noexcept
{
    CabinetStage::Settings s;
    s.model = v.value (P::cabModel);
    s.mic1 = v.value (P::cabMic1);
    s.position1 = v.value (P::cabPosition1);
    s.mic2 = v.value (P::cabMic2);
    s.position2 = v.value (P::cabPosition2);
    s.micBalance = v.value (P::cabMicBalance);
    s.room = v.value (P::cabRoom);
    s.roomSize = v.value (P::cabRoomSize);
    s.lowCut = v.value (P::cabLowcut);
    s.highCut = v.value (P::cabHighcut);
    s.mix = v.ramp (P::cabMix);
    s.enabled = v.ramp (P::cabEnabled);
    s.levelGain = v.gainRamp (gainCabLevel);
    return s;
}

ChorusStage::Settings chorusSettings (const SliceValues& v) noexcept
{
    ChorusStage::Settings s;
    s.rate = v.value (P::chorusRate);
    s.depth = v.value (P::chorusDepth);
    s.lowCut = v.value (P::chorusLowcut);
    s.highCut = v.value (P::chorusHighcut);
    s.mix = v.ramp (P::chorusMix);
    s.enabled = v.ramp (P::chorusEnabled);
    return s;
}

ModulationStage::Settings modulationSettings (const SliceValues& v) noexcept
{
    ModulationStage::Settings s;
    s.tremoloRate = v.value (P::modTremRate);
    s.tremoloDepth = v.value (P::modTremDepth);
    s.tremoloSync = isOn (v, P::modTremSync);
    // The division is truncated to an int here, while the delay's division is passed on as read.
    s.tremoloDivision = (int) v.value (P::modTremDivision);
    // The tremolo reads the tempo through value(), unlike the delay, which reads the raw target
    // below.
    s.bpm = v.value (P::tempoBpm);
    s.motion = v.value (P::modMotion);
    s.width = v.value (P::modWidth);
    s.blend = v.ramp (P::modBlend);
    s.enabled = v.ramp (P::modEnabled);
    return s;
}

DelayStage::Settings delaySettings (const SliceValues& v) noexcept
{
    DelayStage::Settings s;
    // The stage moves its time itself, in one fade from the sounding tap to the new one; a
    // gliding time would start one fade after another. So the tempo, which the tremolo takes
    // smoothed, is taken here as asked for, like the time, the sync and the division.
    s.time = v.value (P::delayTime);
    s.sync = isOn (v, P::delaySync);
    s.division = v.value (P::delayDivision);
    s.bpm = v.target[(size_t) P::tempoBpm];
    s.feedback = v.value (P::delayFeedback);
    s.lowCut = v.value (P::delayLowcut);
    s.highCut = v.value (P::delayHighcut);
    s.pingPong = isOn (v, P::delayPingpong);
    s.duck = v.value (P::delayDuck);
    s.mix = v.ramp (P::delayMix);
    s.enabled = v.ramp (P::delayEnabled);
    // This is not a parameter: it is the slice-wide bypassAmount, copied unchanged, as the reverb
    // also does.
    s.bypassAmount = v.bypassAmount;
    return s;
}

ReverbStage::Settings reverbSettings (const SliceValues& v) noexcept
{
    ReverbStage::Settings s;
    s.type = (int) v.value (P::reverbType);
    s.size = v.value (P::reverbSize);
    s.decay = v.value (P::reverbDecay);
    s.predelay = v.value (P::reverbPredelay);
    s.lowCut = v.value (P::reverbLowcut);
    s.highCut = v.value (P::reverbHighcut);
    s.duck = v.value (P::reverbDuck);
    // The reverb's shimmer amount is read from a modulation parameter.
    s.shimmer = v.value (P::modShimmer);
    s.mix = v.ramp (P::reverbMix);
    s.enabled = v.ramp (P::reverbEnabled);
    s.bypassAmount = v.bypassAmount;
    return s;
}

OutputStage::Settings outputSettings (const SliceValues& v, const float* dryLeft, const float* dryRight) noexcept
{
    OutputStage::Settings s;
    s.width = v.value (P::outputWidth);
    s.mono = isOn (v, P::outputMono);
    s.dualMono = isOn (v, P::outputRouting);
    s.invert = isOn (v, P::outputPhase);
    s.limiter = isOn (v, P::outputLimiter);
    s.ceiling = v.value (P::outputCeiling);
    const float dither = v.value (P::outputDither);
    // Quantises the dither choice into three modes: 0.4 gives 0, 1.0 gives 1, and 1.6 gives 2. Any
    // negative value gives 0, and anything from 1.5 up gives 2.
    s.dither = dither < 0.5f ? 0 : (dither < 1.5f ? 1 : 2);
    s.mix = v.ramp (P::outputMix);
    s.levelGain = v.gainRamp (gainOutputLevel);
    // Only the pointers are stored, so the dry buffers must stay valid for as long as the output
    // stage uses these settings.
    s.dryLeft = dryLeft;
    s.dryRight = dryRight;
    return s;
}

} // namespace suvel
