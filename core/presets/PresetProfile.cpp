/*
 * Derives a sound's feature flags and an estimated profile from parameter values read through a
 * lookup by registry index. The features come first, and their flags decide which terms enter the
 * profile. Most dimensions are linear blends clamped into 0 to 1, while attack, tightness, sustain
 * and dynamics keep their 0.5 defaults.
 */
#include "core/presets/PresetProfile.h"

#include "base/parameters/ParameterIndex.h"

namespace suvel
{
namespace
{
namespace P = ParameterIndex;

double clamp01 (double x)
{
    return x > 1.0 ? 1.0 : (x < 0.0 ? 0.0 : x);
}
} // namespace

SoundFeatures SoundFeatures::fromParameters (const ParameterLookup& v)
{
    SoundFeatures f;
    // With the output mix at zero the sound counts as dry, and every effect flag stays false.
    f.wet = v (P::outputMix) > 0.0f;
    f.mono = v (P::outputMono) > 0.5f || v (P::outputRouting) > 0.5f || v (P::outputWidth) == 0.0f;

    if (! f.wet)
        return f;

    f.chorus = v (P::chorusEnabled) > 0.5f && v (P::chorusMix) > 0.0f;
    f.delay = v (P::delayEnabled) > 0.5f && v (P::delayMix) > 0.0f;
    f.reverb = v (P::reverbEnabled) > 0.5f && v (P::reverbMix) > 0.0f;
    f.room = v (P::cabEnabled) > 0.5f && v (P::cabMix) > 0.0f && v (P::cabRoom) > 0.0f;
    f.modulation = v (P::modEnabled) > 0.5f && v (P::modBlend) > 0.0f;
    f.shimmer = f.reverb && v (P::modShimmer) > 0.0f;
    f.tremolo = f.modulation && v (P::modTremDepth) > 0.0f;
    f.motion = f.modulation && v (P::modMotion) > 0.0f;
    return f;
}

bool SoundFeatures::wide (double stereoWidth) const
{
    return ! mono && (chorus || delay || reverb || room || motion) && stereoWidth >= 0.6;
}

EstimatedProfile EstimatedProfile::fromParameters (const ParameterLookup& v, const SoundFeatures& f)
{
    // Differences are taken in float, products and sums in double.
    auto d = [] (float x) { return (double) x; };
    EstimatedProfile p;

    // A channel below 0.5 scales gain by 0.035, otherwise by 0.1 plus 0.12: gain 6 gives 0.21 and
    // 0.72.
    p.gain = v (P::ampChannel) < 0.5f ? clamp01 (d (v (P::ampGain)) * 0.035)
                                      : clamp01 (d (v (P::ampGain)) * 0.1 + 0.12);
    p.warmth = clamp01 (0.5 - d (v (P::ampTreble) - 5.0f) * 0.045);
    // Tone values are measured from 5: treble 8 with presence 5 gives 0.5 + 3 × 0.07 = 0.71.
    p.brightness = clamp01 (d (v (P::ampTreble) - 5.0f) * 0.07 + 0.5 + d (v (P::ampPresence) - 5.0f) * 0.035);
    p.body = clamp01 (d (v (P::ampBass) - 5.0f) * 0.06 + 0.5);

    const double delaySpace = f.delay ? d (v (P::delayMix)) * 0.005 : 0.0;
    const double reverbSpace = f.reverb ? d (v (P::reverbDecay)) * 0.035 + d (v (P::reverbMix)) * 0.012 : 0.0;
    const double roomSpace = f.room ? d (v (P::cabRoom)) * 0.002 : 0.0;
    p.space = clamp01 (delaySpace + reverbSpace + roomSpace);

    const bool anyStereo = f.chorus || f.delay || f.reverb || f.room || (f.modulation && v (P::modMotion) > 0.0f);

    if (! f.mono && anyStereo)
    {
        const double chorusWidth = f.chorus ? d (v (P::chorusMix)) * 0.002 : 0.0;
        const double reverbWidth = f.reverb ? d (v (P::reverbMix)) * 0.002 : 0.0;
        // Width starts at 0.55 for a mod width of 100; a mono sound, or one without a stereo
        // effect, leaves it at 0.
        p.width = clamp01 (d (v (P::modWidth) - 100.0f) * 0.003 + 0.55 + chorusWidth + reverbWidth);
    }

    const double tremoloMotion = f.modulation ? d (v (P::modTremDepth)) * 0.005 + d (v (P::modMotion)) * 0.01 : 0.0;
    const double chorusMotion = f.chorus ? d (v (P::chorusMix)) * 0.002 : 0.0;
    p.motion = clamp01 (tremoloMotion + chorusMotion);
    p.shimmer = f.reverb ? d (v (P::modShimmer)) * 0.01 : 0.0;
    return p;
}

} // namespace suvel
