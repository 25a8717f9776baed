#include "engine/stages/Amplifier.h"

#include "engine/dsp/FiniteSample.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace
{
    float decibelsToGain (float db) noexcept { return std::pow (10.0f, db / 20.0f); }

    // The smoothed channel value approaches 0 or 1 only asymptotically and can stall an ulp short of
    // it; within 1e-5 (-100 dB of the other voicing) it counts as arrived, so one voicing stops.
    float settleVoicing (float w) noexcept
    {
        if (w < 1.0e-5f)
            return 0.0f;

        if (w > 1.0f - 1.0e-5f)
            return 1.0f;

        return w;
    }
}

double Amplifier::prepareStage (int index, double newSampleRate)
{
    sampleRate = newSampleRate;
    stages[index].prepare (index, sampleRate);
    return stages[index].getLatency();
}

void Amplifier::setLatency (int latencySamples)
{
    maxLatency = latencySamples;

    for (auto& stage : stages)
        stage.setAlignment (maxLatency + 16, maxLatency - stage.getLatency());

    reset();
}

void Amplifier::prepare (double newSampleRate)
{
    int latency = 0;

    // One sample of headroom keeps every interpolation point of the alignment read written.
    for (int i = 0; i < numStages; ++i)
        latency = std::max (latency, (int) std::ceil (prepareStage (i, newSampleRate)) + 1);

    setLatency (latency);
}

void Amplifier::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();

    weightsPending = true;
}

void Amplifier::startAt (int selectedStage) noexcept
{
    for (int s = 0; s < numStages; ++s)
    {
        stageGain[s] = s == selectedStage ? 1.0f : 0.0f;
        stageActive[s] = false;
    }

    weightsPending = false;
}

AmpStage::SliceSettings Amplifier::makeSliceSettings (const Settings& p) noexcept
{
    AmpStage::SliceSettings s;
    s.driveStart[AmpStage::clean] = decibelsToGain (2.4f * p.gainStart - 6.0f);
    s.driveEnd[AmpStage::clean] = decibelsToGain (2.4f * p.gainEnd - 6.0f);
    s.driveStart[AmpStage::drive] = decibelsToGain (3.6f * p.gainStart + 6.0f);
    s.driveEnd[AmpStage::drive] = decibelsToGain (3.6f * p.gainEnd + 6.0f);
    s.masterStart = decibelsToGain (p.masterDbStart);
    s.masterEnd = decibelsToGain (p.masterDbEnd);
    s.voicingStart = settleVoicing (p.channelStart);
    s.voicingEnd = settleVoicing (p.channelEnd);
    s.bassDb = (double) ((p.bass - 5.0f) * 2.4f);
    s.middleDb = (double) ((p.middle - 5.0f) * 2.4f);
    s.trebleDb = (double) ((p.treble - 5.0f) * 2.4f);
    s.presenceDb = (double) ((p.presence - 5.0f) * 1.6f);
    return s;
}

void Amplifier::process (const float* inLeft, const float* inRight, const float* dryLeft, const float* dryRight,
                         float* outLeft, float* outRight, int n, const Settings& settings) noexcept
{
    n = std::min (n, AmpStage::maxBlock);

    if (n < 1)
        return;

    // The engine guards its input already; this keeps the stage states finite when used alone.
    float guarded[2][AmpStage::maxBlock];

    for (int i = 0; i < n; ++i)
    {
        guarded[0][i] = finiteOrZero (inLeft[i]);
        guarded[1][i] = finiteOrZero (inRight[i]);
    }

    const int selected = std::clamp (settings.oversampling, 0, numStages - 1);

    if (weightsPending)
        startAt (selected);

    const auto sliceSettings = makeSliceSettings (settings);

    for (int s = 0; s < numStages; ++s)
    {
        stageRan[s] = s == selected || stageGain[s] > 0.0f;

        if (! stageRan[s])
        {
            stageActive[s] = false;
            continue;
        }

        if (! stageActive[s])
        {
            stages[s].reset();
            stageActive[s] = true;
        }

        stages[s].process (guarded[0], guarded[1], n, sliceSettings);
    }

    const float step = (float) (1.0 / (0.1 * sampleRate));
    const float count = (float) n;
    const float blendStep = settings.blendEnd - settings.blendStart;
    const float enabledStep = settings.enabledEnd - settings.enabledStart;
    const float levelStep = settings.levelGainEnd - settings.levelGainStart;
    const float* dry[2] = { dryLeft, dryRight };
    float* outputs[2] = { outLeft, outRight };

    // A settled selection stays as it is under the crossfade step, so the step can be skipped.
    bool fading = stageGain[selected] != 1.0f;

    for (int s = 0; s < numStages; ++s)
        fading = fading || (s != selected && stageGain[s] != 0.0f);

    for (int i = 0; i < n; ++i)
    {
        // 100 ms linear crossfade towards the selected stage, normalised to sum to 1.
        if (fading)
        {
            float sum = 0.0f;

            for (int s = 0; s < numStages; ++s)
            {
                stageGain[s] = s == selected ? std::min (1.0f, stageGain[s] + step) : std::max (0.0f, stageGain[s] - step);
                sum += stageGain[s];
            }

            for (auto& g : stageGain)
                g /= sum;
        }

        const float position = (float) (i + 1) / count;
        const float blend = (settings.blendStart + blendStep * position) * 0.01f;
        const float enabled = settings.enabledStart + enabledStep * position;
        const float level = settings.levelGainStart + levelStep * position;

        for (int ch = 0; ch < 2; ++ch)
        {
            const float d = finiteOrZero (dry[ch][i]);
            float amp = 0.0f;

            for (int s = 0; s < numStages; ++s)
                if (stageRan[s])
                    amp += stages[s].getOutput (ch)[i] * stageGain[s];

            // With the amplifier off the output is the aligned gated input, unlevelled.
            outputs[ch][i] = d + enabled * (level * (d + blend * (amp - d)) - d);
        }
    }
}

} // namespace suvel
