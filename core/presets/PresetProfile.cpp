#include "core/presets/PresetProfile.h"

namespace suvel
{
namespace
{
double clamp01 (double x)
{
    return x > 1.0 ? 1.0 : (x < 0.0 ? 0.0 : x);
}
} // namespace

SoundFeatures SoundFeatures::fromParameters (const ParameterLookup& v)
{
    SoundFeatures f;
    f.wet = v ("output.mix") > 0.0f;
    f.mono = v ("output.mono") > 0.5f || v ("output.routing") > 0.5f || v ("output.width") == 0.0f;

    if (! f.wet)
        return f;

    f.chorus = v ("chorus.enabled") > 0.5f && v ("chorus.mix") > 0.0f;
    f.delay = v ("delay.enabled") > 0.5f && v ("delay.mix") > 0.0f;
    f.reverb = v ("reverb.enabled") > 0.5f && v ("reverb.mix") > 0.0f;
    f.room = v ("cab.enabled") > 0.5f && v ("cab.mix") > 0.0f && v ("cab.room") > 0.0f;
    f.modulation = v ("mod.enabled") > 0.5f && v ("mod.blend") > 0.0f;
    f.shimmer = f.reverb && v ("mod.shimmer") > 0.0f;
    f.tremolo = f.modulation && v ("mod.tremDepth") > 0.0f;
    f.motion = f.modulation && v ("mod.motion") > 0.0f;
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

    p.gain = v ("amp.channel") < 0.5f ? clamp01 (d (v ("amp.gain")) * 0.035)
                                      : clamp01 (d (v ("amp.gain")) * 0.1 + 0.12);
    p.warmth = clamp01 (0.5 - d (v ("amp.treble") - 5.0f) * 0.045);
    p.brightness = clamp01 (d (v ("amp.treble") - 5.0f) * 0.07 + 0.5 + d (v ("amp.presence") - 5.0f) * 0.035);
    p.body = clamp01 (d (v ("amp.bass") - 5.0f) * 0.06 + 0.5);

    const double delaySpace = f.delay ? d (v ("delay.mix")) * 0.005 : 0.0;
    const double reverbSpace = f.reverb ? d (v ("reverb.decay")) * 0.035 + d (v ("reverb.mix")) * 0.012 : 0.0;
    const double roomSpace = f.room ? d (v ("cab.room")) * 0.002 : 0.0;
    p.space = clamp01 (delaySpace + reverbSpace + roomSpace);

    const bool anyStereo = f.chorus || f.delay || f.reverb || f.room || (f.modulation && v ("mod.motion") > 0.0f);

    if (! f.mono && anyStereo)
    {
        const double chorusWidth = f.chorus ? d (v ("chorus.mix")) * 0.002 : 0.0;
        const double reverbWidth = f.reverb ? d (v ("reverb.mix")) * 0.002 : 0.0;
        p.width = clamp01 (d (v ("mod.width") - 100.0f) * 0.003 + 0.55 + chorusWidth + reverbWidth);
    }

    const double tremoloMotion = f.modulation ? d (v ("mod.tremDepth")) * 0.005 + d (v ("mod.motion")) * 0.01 : 0.0;
    const double chorusMotion = f.chorus ? d (v ("chorus.mix")) * 0.002 : 0.0;
    p.motion = clamp01 (tremoloMotion + chorusMotion);
    p.shimmer = f.reverb ? d (v ("mod.shimmer")) * 0.01 : 0.0;
    return p;
}

} // namespace suvel
