/*
 * Runs the gated stereo input through the amp model chosen by the oversampling setting, or through
 * a capture player when one is set. The result is mixed with a dry copy delayed to the same
 * latency, then blend, level and the enable switch are applied. prepare() builds every amp, sets
 * one common latency and aligns each amp and the dry delays to it; setup() converts the settings
 * and must precede process(). When the channel link reports matching channels, only the left
 * channel is computed and copied to the right. Changing the selected amp crossfades over 100 ms.
 */
#include "engine/stages/AmplifierStage.h"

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

void AmplifierStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    maxLatency = 0;

    // One sample of headroom keeps every interpolation point of the alignment read written.
    for (int i = 0; i < numAmps; ++i)
    {
        amps[i].prepare (i, sampleRate);
        // E.g. latencies of 3.2 and 1.5 samples give max(5, 3) = 5.
        maxLatency = std::max (maxLatency, (int) std::ceil (amps[i].getLatency()) + 1);
    }

    for (auto& amp : amps)
        amp.setAlignment (maxLatency + 16, maxLatency - amp.getLatency());

    for (auto& line : ampDryDelay)
        line.setDelay (maxLatency, maxSliceSize);

    reset();
}

void AmplifierStage::reset() noexcept
{
    for (auto& amp : amps)
        amp.reset();

    for (auto& line : ampDryDelay)
        line.reset();

    // The next process() gives the selected amp full weight at once, with no crossfade.
    weightsPending = true;
    link.reset();

    if (capture != nullptr)
        capture->reset();
}

void AmplifierStage::setCapturePlayer (CapturePlayer* player) noexcept
{
    capture = player;

    if (capture != nullptr)
    {
        // A new player takes the current mono setting and starts from a cleared state.
        capture->setMonoShortcut (monoAllowed);
        capture->reset();
    }
}

CapturePlayer::SliceSettings AmplifierStage::makeCaptureSettings (const Settings& p) noexcept
{
    const auto modeled = makeSliceSettings (p);
    CapturePlayer::SliceSettings s;
    // Input gain is 0 dB at gain 5, +20 dB at 10 and -20 dB at 0.
    s.inputGain = { decibelsToGain (4.0f * (p.gain.start - 5.0f)), decibelsToGain (4.0f * (p.gain.end - 5.0f)) };
    // The master and tone values are the same as for the modeled amps.
    s.outputGain = { modeled.masterStart, modeled.masterEnd };
    s.bassDb = modeled.bassDb;
    s.middleDb = modeled.middleDb;
    s.trebleDb = modeled.trebleDb;
    s.presenceDb = modeled.presenceDb;
    return s;
}

void AmplifierStage::processCapture (StereoSlice slice, int n) noexcept
{
    float guarded[2][maxSliceSize], dry[2][maxSliceSize];

    for (int i = 0; i < n; ++i)
    {
        guarded[0][i] = finiteOrZero (slice.left[i]);
        guarded[1][i] = finiteOrZero (slice.right[i]);
    }

    capture->process (guarded[0], guarded[1], n, makeCaptureSettings (settings));
    // The player reports whether it computed only the left channel.
    const bool mono = capture->didRunMono();

    for (int ch = 0; ch < 2; ++ch)
        ampDryDelay[ch].process (guarded[ch], dry[ch], n);

    float* const dryPaths[2] = { dry[0], dry[1] };
    capture->delayDryPaths (dryPaths, 2, 4, n);

    float enabledAt[maxSliceSize], levelAt[maxSliceSize];
    settings.enabled.fill (enabledAt, n);
    settings.levelGain.fill (levelAt, n);
    float* outputs[2] = { slice.left, slice.right };

    // As with the modeled amps, off gives the aligned gated input; the blend does nothing here.
    for (int ch = 0; ch < (mono ? 1 : 2); ++ch)
    {
        const float* played = capture->getOutput (ch);

        // Enabled at 0 gives the dry signal, at 1 the levelled capture output.
        for (int i = 0; i < n; ++i)
            outputs[ch][i] = dry[ch][i] + enabledAt[i] * (levelAt[i] * played[i] - dry[ch][i]);
    }

    if (mono)
        std::copy_n (outputs[0], n, outputs[1]);
}

void AmplifierStage::setMonoShortcut (bool allowed) noexcept
{
    link.setAllowed (allowed, [this] { copyLeftToRight(); });
    monoAllowed = allowed;

    if (capture != nullptr)
        capture->setMonoShortcut (allowed);
}

void AmplifierStage::copyLeftToRight() noexcept
{
    // Copies each amp's and the dry delay's left state into the right, so the right channel
    // continues from the left's state.
    for (auto& amp : amps)
        amp.copyLeftToRight();

    ampDryDelay[1].copyFrom (ampDryDelay[0]);
}

bool AmplifierStage::channelsMatch() const noexcept
{
    // An amp that is not active is cleared before it runs again.
    for (int s = 0; s < numAmps; ++s)
        if (ampActive[s] && ! amps[s].channelsMatch())
            return false;

    return ampDryDelay[0].matches (ampDryDelay[1]);
}

void AmplifierStage::startAt (int selectedAmp) noexcept
{
    for (int s = 0; s < numAmps; ++s)
    {
        ampGain[s] = s == selectedAmp ? 1.0f : 0.0f;
        ampActive[s] = false;
    }

    weightsPending = false;
}

OversampledAmp::SliceSettings AmplifierStage::makeSliceSettings (const Settings& p) noexcept
{
    OversampledAmp::SliceSettings s;
    // At the default gain 4.8 the clean drive is 5.52 dB and the drive voicing 23.28 dB.
    s.driveStart[OversampledAmp::clean] = decibelsToGain (2.4f * p.gain.start - 6.0f);
    s.driveEnd[OversampledAmp::clean] = decibelsToGain (2.4f * p.gain.end - 6.0f);
    s.driveStart[OversampledAmp::drive] = decibelsToGain (3.6f * p.gain.start + 6.0f);
    s.driveEnd[OversampledAmp::drive] = decibelsToGain (3.6f * p.gain.end + 6.0f);
    s.masterStart = decibelsToGain (p.masterDb.start);
    s.masterEnd = decibelsToGain (p.masterDb.end);
    s.voicingStart = settleVoicing (p.channel.start);
    s.voicingEnd = settleVoicing (p.channel.end);
    // Tone value 5 is flat; 0..10 spans ±12 dB, presence ±8 dB.
    s.bassDb = (double) ((p.bass - 5.0f) * 2.4f);
    s.middleDb = (double) ((p.middle - 5.0f) * 2.4f);
    s.trebleDb = (double) ((p.treble - 5.0f) * 2.4f);
    s.presenceDb = (double) ((p.presence - 5.0f) * 1.6f);
    return s;
}

void AmplifierStage::setup (const Settings& newSettings) noexcept
{
    settings = newSettings;
    ampSettings = makeSliceSettings (settings);
}

void AmplifierStage::process (StereoSlice slice) noexcept
{
    // The local buffers hold at most maxSliceSize samples, so n is capped to it.
    const int n = std::min (slice.numSamples, maxSliceSize);

    if (n < 1)
        return;

    if (capture != nullptr)
    {
        processCapture (slice, n);
        return;
    }

    // The engine guards its input already; this keeps the amps' states finite when the stage is used alone.
    float guarded[2][maxSliceSize], dry[2][maxSliceSize];

    for (int i = 0; i < n; ++i)
    {
        guarded[0][i] = finiteOrZero (slice.left[i]);
        guarded[1][i] = finiteOrZero (slice.right[i]);
    }

    // The link decides whether this slice runs mono; it is given the left-to-right copy and the
    // state comparison.
    const bool mono = link.update (guarded[0], guarded[1], n, [this] { copyLeftToRight(); },
                                   [this] { return channelsMatch(); });
    const int numChannels = mono ? 1 : 2;

    // In mono only the left dry delay advances.
    for (int ch = 0; ch < numChannels; ++ch)
        ampDryDelay[ch].process (guarded[ch], dry[ch], n);

    const int selected = std::clamp (settings.oversampling, 0, numAmps - 1);

    if (weightsPending)
        startAt (selected);

    for (int s = 0; s < numAmps; ++s)
    {
        // An amp runs when selected or while its weight is still fading out.
        ampRan[s] = s == selected || ampGain[s] > 0.0f;

        if (! ampRan[s])
        {
            ampActive[s] = false;
            continue;
        }

        if (! ampActive[s])
        {
            // An amp rejoining after being idle starts from cleared state.
            amps[s].reset();
            ampActive[s] = true;
        }

        amps[s].process (guarded[0], guarded[1], n, ampSettings, mono);
    }

    // 100 ms: at 48 kHz the step is 1/4800 per sample.
    const float step = (float) (1.0 / (0.1 * sampleRate));
    float* outputs[2] = { slice.left, slice.right };

    // A settled selection stays as it is under the crossfade step, so the step can be skipped.
    bool fading = ampGain[selected] != 1.0f;

    for (int s = 0; s < numAmps; ++s)
        fading = fading || (s != selected && ampGain[s] != 0.0f);

    float blendAt[maxSliceSize], enabledAt[maxSliceSize], levelAt[maxSliceSize];
    settings.blend.fill (blendAt, n);
    settings.enabled.fill (enabledAt, n);
    settings.levelGain.fill (levelAt, n);

    for (int i = 0; i < n; ++i)
        blendAt[i] *= 0.01f;

    // With the amplifier off the output is the aligned gated input, unlevelled.
    const auto blendAndLevel = [&] (float d, float amp, int i)
    {
        // E.g. d 0.2, amp 0.6, blend 0.5, level 1 and enabled 1 give 0.4; enabled 0 gives 0.2.
        return d + enabledAt[i] * (levelAt[i] * (d + blendAt[i] * (amp - d)) - d);
    };

    if (! fading)
    {
        // Only the selected amp runs, at full weight.
        const float gain = ampGain[selected];

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* ampOut = amps[selected].getOutput (ch);
            const float* d = dry[ch];
            float* out = outputs[ch];

            for (int i = 0; i < n; ++i)
                out[i] = blendAndLevel (d[i], 0.0f + ampOut[i] * gain, i);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            // 100 ms linear crossfade towards the selected amp, normalised to sum to 1.
            float sum = 0.0f;

            for (int s = 0; s < numAmps; ++s)
            {
                // After one step from gains 0.3 and 0.7 with step 0.1 they become 0.4 and 0.6;
                // dividing by the sum keeps their total at 1.
                ampGain[s] = s == selected ? std::min (1.0f, ampGain[s] + step) : std::max (0.0f, ampGain[s] - step);
                sum += ampGain[s];
            }

            for (auto& g : ampGain)
                g /= sum;

            for (int ch = 0; ch < numChannels; ++ch)
            {
                float amp = 0.0f;

                // Amps that did not run have weight 0 and are skipped.
                for (int s = 0; s < numAmps; ++s)
                    if (ampRan[s])
                        amp += amps[s].getOutput (ch)[i] * ampGain[s];

                outputs[ch][i] = blendAndLevel (dry[ch][i], amp, i);
            }
        }
    }

    if (mono)
        std::copy_n (outputs[0], n, outputs[1]);
}

} // namespace suvel
