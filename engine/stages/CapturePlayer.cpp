/*
 * Runs a neural amp capture in stereo, at the capture's own sample rate, and keeps everything
 * around it aligned in time. The static helpers turn the capture file's metadata into level
 * offsets, a playback rate and a resampling latency; prepare uses them to size resamplers,
 * per-channel models, the tone stack and the delay lines, then calls reset. Each process call
 * scales the input, resamples to the capture rate and back when the rates differ, runs the model,
 * tone stack and output gain, and writes an aligned block into output. With the mono shortcut,
 * only the left channel is computed and copied to the right.
 */
#include "engine/stages/CapturePlayer.h"

#include "engine/capture/CaptureModelFactory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace suvel
{

namespace
{
    // Rates within half a hertz count as equal, so 44100 against 44100.3 skips resampling
    // entirely.
    bool sameRate (double a, double b) noexcept { return std::abs (a - b) <= 0.5; }
}

// A missing or non-finite file level leaves its offset at 0. For example, loudness -18 with
// normalising gives an outputDb of -12 - (-18) = 6 dB.
CapturePlayer::Offsets CapturePlayer::levelOffsets (const CaptureDescription& description, bool normaliseLoudness,
                                                    bool calibrateInput) noexcept
{
    Offsets offsets;
    const auto levels = captureLevels (description);

    if (normaliseLoudness && levels.loudness.has_value() && std::isfinite (*levels.loudness))
        offsets.outputDb = normalisedLoudnessDb - *levels.loudness;

    if (calibrateInput && levels.inputLevelDbu.has_value() && std::isfinite (*levels.inputLevelDbu))
        offsets.inputDb = interfaceLevelDbu - *levels.inputLevelDbu;

    // A file's level that is far off is taken for a mistake rather than played at full blast.
    offsets.outputDb = std::clamp (offsets.outputDb, -40.0, 40.0);
    offsets.inputDb = std::clamp (offsets.inputDb, -40.0, 40.0);
    return offsets;
}

double CapturePlayer::captureRate (const CaptureDescription& description) noexcept
{
    // A zero or negative rate in the file falls back to 48 kHz.
    return description.sampleRate > 0.0 ? description.sampleRate : 48000.0;
}

int CapturePlayer::resamplingLatency (double captureRate, double sessionRate) noexcept
{
    if (sameRate (captureRate, sessionRate))
        return 0;

    const double there = StreamingResampler::minimumDelay (sessionRate, captureRate);
    // The return trip's delay is in capture samples and is scaled into session samples: 10 samples
    // at a 48 kHz capture rate in a 96 kHz session count as 20.
    const double back = StreamingResampler::minimumDelay (captureRate, sessionRate) * sessionRate / captureRate;
    return (int) std::ceil (there + back);
}

void CapturePlayer::prepare (const CaptureDescription& description, double newSessionRate, int alignLatency, Offsets offsets)
{
    sessionRate = newSessionRate;
    rate = captureRate (description);
    levels = offsets;
    resampling = ! sameRate (rate, sessionRate);

    const int pathLatency = resamplingLatency (rate, sessionRate);
    int modelBlock = maxSliceSize;

    if (resampling)
    {
        // The whole latency in session samples; the way back takes what the way there leaves.
        const double there = StreamingResampler::minimumDelay (sessionRate, rate);
        // The rounded-up total is split so the two trips add up to exactly pathLatency session
        // samples; the remainder is converted into capture samples for the return resampler.
        const double back = ((double) pathLatency - there) * rate / sessionRate;

        for (int ch = 0; ch < 2; ++ch)
        {
            toCapture[ch].prepare (sessionRate, rate, there, maxSliceSize);
            // The return resampler's input blocks are at most what the forward one can produce.
            fromCapture[ch].prepare (rate, sessionRate, back, toCapture[ch].getMaxOutputBlock());
        }

        modelBlock = toCapture[0].getMaxOutputBlock();
    }

    captureBuffer.assign ((size_t) modelBlock, 0.0f);
    toneStack.prepare (sessionRate);

    for (auto& model : models)
    {
        model = createCaptureModel (description);
        if (model != nullptr)
            model->prepare (modelBlock);
    }

    // With a path latency of 30 and alignLatency 20, addedLatency is 10 and alignment adds 0; with
    // alignLatency 40, alignment adds 10 and addedLatency is 0.
    addedLatency = std::max (0, pathLatency - alignLatency);
    for (auto& line : alignment)
        line.setDelay (std::max (0, alignLatency - pathLatency), maxSliceSize);
    for (auto& line : dryDelays)
        line.setDelay (addedLatency, maxSliceSize);

    reset();
}

void CapturePlayer::reset() noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        toCapture[ch].reset();
        fromCapture[ch].reset();
        alignment[ch].reset();
    }

    for (auto& line : dryDelays)
        line.reset();

    toneStack.reset();
    // Clearing the link means the next stereo slice does not copy stale left state to the right.
    linked = false;
}

void CapturePlayer::delayDryPaths (float* const* paths, int count, int first, int n) noexcept
{
    if (addedLatency == 0)
        return;

    // process on BlockDelay writes to a separate buffer, so each path is copied here first and
    // then delayed back into place.
    float scratch[maxSliceSize];
    n = std::min (n, maxSliceSize);

    // Paths beyond the six dry delays are left undelayed.
    for (int p = 0; p < count && first + p < 6; ++p)
    {
        std::copy_n (paths[p], n, scratch);
        dryDelays[first + p].process (scratch, paths[p], n);
    }
}

void CapturePlayer::copyLeftToRight() noexcept
{
    toCapture[1].copyFrom (toCapture[0]);
    fromCapture[1].copyFrom (fromCapture[0]);
    alignment[1].copyFrom (alignment[0]);
    toneStack.copyLeftToRight();
}

void CapturePlayer::process (const float* inLeft, const float* inRight, int n, const SliceSettings& s) noexcept
{
    n = std::min (n, maxSliceSize);

    // Without both models, output keeps the previous slice's samples.
    if (n < 1 || models[0] == nullptr || models[1] == nullptr)
        return;

    // The same input on both sides runs once. The captures' state cannot be handed from one side
    // to the other, so the right one takes up from where it stopped once the sides differ; while
    // only silence came before, as at the start of a stereo track, that is the same state.
    const bool sameInput = std::memcmp (inLeft, inRight, (size_t) n * sizeof (float)) == 0;
    const bool mono = monoAllowed && sameInput;

    // Leaving mono, the right channel's resampler, alignment and tone-stack state take up the left
    // channel's state.
    if (linked && ! mono)
        copyLeftToRight();

    linked = mono;
    ranMono = mono;

    // Converts dB to linear gain: 6 dB becomes about 1.995.
    const float inputOffset = (float) std::pow (10.0, levels.inputDb / 20.0);
    const float outputOffset = (float) std::pow (10.0, levels.outputDb / 20.0);
    const float* inputs[2] = { inLeft, inRight };
    float scratch[maxSliceSize];

    toneStack.setControls ({ s.bassDb, s.middleDb, s.trebleDb, s.presenceDb });

    for (int ch = 0; ch < (mono ? 1 : 2); ++ch)
    {
        for (int i = 0; i < n; ++i)
            scratch[i] = inputs[ch][i] * (s.inputGain.at (slicePosition (i, n)) * inputOffset);

        if (resampling)
        {
            // m is the number of capture-rate samples produced from the n session samples.
            const int m = toCapture[ch].process (scratch, n, captureBuffer.data(), (int) captureBuffer.size());
            models[ch]->process (captureBuffer.data(), captureBuffer.data(), m);
            const int made = fromCapture[ch].process (captureBuffer.data(), m, scratch, n);

            // The delays make every output ready in time; this only keeps a fault from sounding.
            if (made < n)
            {
                // Whatever was made is moved to the end of the block and the front is zero-filled,
                // so the samples arrive late rather than early.
                std::memmove (scratch + (n - made), scratch, (size_t) made * sizeof (float));
                std::fill_n (scratch, n - made, 0.0f);
            }
        }
        else
        {
            models[ch]->process (scratch, scratch, n);
        }

        toneStack.process (ch, scratch, n);

        for (int i = 0; i < n; ++i)
            scratch[i] *= s.outputGain.at (slicePosition (i, n)) * outputOffset;

        alignment[ch].process (scratch, output[ch], n);
    }

    if (mono)
        std::copy_n (output[0], n, output[1]);
}

} // namespace suvel
