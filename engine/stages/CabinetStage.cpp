#include "engine/stages/CabinetStage.h"

#include "engine/dsp/FiniteSample.h"
#include "engine/dsp/VectorPath.h"

#include <algorithm>
#include <cmath>

#if SUVEL_SSE2 && SUVEL_WIDE_VECTOR_CODE
 #include <immintrin.h>
#endif

namespace suvel
{

namespace
{
#if SUVEL_SSE2 && SUVEL_WIDE_VECTOR_CODE
    /** One filter of each microphone's chain, both channels: (1 left, 1 right, 2 left, 2 right). */
    struct MicrophoneLanes
    {
        __m256d b0, b1, b2, a1, a2, z1, z2;
    };

    __attribute__ ((target ("avx"))) MicrophoneLanes microphoneLanes (const StereoBiquad& first, const StereoBiquad& second) noexcept
    {
        return { _mm256_setr_pd (first.b0, first.b0, second.b0, second.b0), _mm256_setr_pd (first.b1, first.b1, second.b1, second.b1),
                 _mm256_setr_pd (first.b2, first.b2, second.b2, second.b2), _mm256_setr_pd (first.a1, first.a1, second.a1, second.a1),
                 _mm256_setr_pd (first.a2, first.a2, second.a2, second.a2),
                 _mm256_setr_pd (first.state[0].z1, first.state[1].z1, second.state[0].z1, second.state[1].z1),
                 _mm256_setr_pd (first.state[0].z2, first.state[1].z2, second.state[0].z2, second.state[1].z2) };
    }

    __attribute__ ((target ("avx"))) void saveMicrophoneLanes (const MicrophoneLanes& lanes, StereoBiquad& first, StereoBiquad& second) noexcept
    {
        alignas (32) double z1[4], z2[4];
        _mm256_store_pd (z1, lanes.z1);
        _mm256_store_pd (z2, lanes.z2);
        first.state[0] = { z1[0], z2[0] };
        first.state[1] = { z1[1], z2[1] };
        second.state[0] = { z1[2], z2[2] };
        second.state[1] = { z1[3], z2[3] };
    }

    /** StereoChain::step's arithmetic in the four lanes: the float in, the float out. */
    __attribute__ ((target ("avx"), always_inline)) inline __m128 stepMicrophoneLanes (MicrophoneLanes& f, __m128 x) noexcept
    {
        const __m256d in = _mm256_cvtps_pd (x);
        const __m256d y = _mm256_add_pd (_mm256_mul_pd (f.b0, in), f.z1);
        f.z1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (f.b1, in), _mm256_mul_pd (f.a1, y)), f.z2);
        f.z2 = _mm256_sub_pd (_mm256_mul_pd (f.b2, in), _mm256_mul_pd (f.a2, y));
        return _mm256_cvtpd_ps (y);
    }

    /** The two microphones' chains (a low pass, then a peak, each) over samples begin..end of the
        model's output in left and right, mixed by the balance in place: both microphones' two
        channels in the four lanes, so that each instruction steps both chains. AVX without FMA, so
        that each lane rounds as StereoChain::step does. */
    __attribute__ ((target ("avx"))) void runMicrophonesWide (StereoBiquad& lowPass1, StereoBiquad& peak1, StereoBiquad& lowPass2,
                                                            StereoBiquad& peak2, float balance, float* left, float* right,
                                                            int begin, int end) noexcept
    {
        MicrophoneLanes lowPass = microphoneLanes (lowPass1, lowPass2), peak = microphoneLanes (peak1, peak2);
        const __m128 weights = _mm_setr_ps (1.0f - balance, 1.0f - balance, balance, balance);

        for (int i = begin; i < end; ++i)
        {
            const __m128 x = stepMicrophoneLanes (peak, stepMicrophoneLanes (lowPass, _mm_setr_ps (left[i], right[i], left[i], right[i])));

            // Weighted on both sides so that 0 % and 100 % give each microphone exactly, alone.
            const __m128 weighted = _mm_mul_ps (x, weights);
            const __m128 mixed = _mm_add_ps (weighted, _mm_movehl_ps (weighted, weighted));
            left[i] = _mm_cvtss_f32 (mixed);
            right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (mixed, mixed, _MM_SHUFFLE (1, 1, 1, 1)));
        }

        saveMicrophoneLanes (lowPass, lowPass1, lowPass2);
        saveMicrophoneLanes (peak, peak1, peak2);
    }
#endif
}

double interpolateChoiceTable (double t0, double t1, double t2, double choice) noexcept
{
    double x = choice;
    if (! (x >= 0.0))
        x = 0.0;
    else if (x > 2.0)
        x = 2.0;

    return x < 1.0 ? t0 + (t1 - t0) * x : t1 + (t2 - t1) * (x - 1.0);
}

void CabinetStage::prepare (double rate)
{
    sampleRate = rate;
    room.prepare (rate);
    impulses.prepare (rate);
    setup (Settings());
    reset();
}

void CabinetStage::reset() noexcept
{
    for (auto* f : allFilters())
        f->reset();

    room.reset();
    impulses.reset();
}

void CabinetStage::setup (const Settings& s) noexcept
{
    mix = s.mix;
    enabled = s.enabled;
    levelGain = s.levelGain;
    balance = s.micBalance * 0.01f;
    impulsesChosen = s.model >= 2.5f;
    roomAmount = s.room * 0.01f * 0.5f;
    room.setSize ((int) s.roomSize);

    const double rate = sampleRate;
    const double model = s.model;

    modelHighPass.design (biquadHighPass, rate, interpolateChoiceTable (80.0, 105.0, 65.0, model), butterworthQ, 0.0);
    modelLowPass.design (biquadLowPass, rate, interpolateChoiceTable (6500.0, 5700.0, 4800.0, model), butterworthQ, 0.0);
    modelPeak.design (biquadPeak, rate, interpolateChoiceTable (1800.0, 1300.0, 950.0, model), 0.8,
                      interpolateChoiceTable (-3.0, 2.0, -4.0, model));

    // Further from the cone centre a microphone hears less top and less presence.
    const auto designMic = [rate] (StereoBiquad& lowPass, StereoBiquad& peak, double mic, double position)
    {
        const double p = position * 0.01;
        lowPass.design (biquadLowPass, rate, interpolateChoiceTable (12500.0, 6500.0, 9000.0, mic) * (1.0 - 0.5 * p),
                        butterworthQ, 0.0);
        peak.design (biquadPeak, rate, interpolateChoiceTable (3500.0, 1700.0, 4200.0, mic), 0.7,
                     interpolateChoiceTable (1.0, -2.0, 4.0, mic) - 3.0 * p);
    };

    designMic (mic1LowPass, mic1Peak, s.mic1, s.position1);
    designMic (mic2LowPass, mic2Peak, s.mic2, s.position2);

    lowCut.design (biquadHighPass, rate, s.lowCut, butterworthQ, 0.0);
    highCut.design (biquadLowPass, rate, s.highCut, butterworthQ, 0.0);
    roomLowPass.design (biquadLowPass, rate, 6000.0, butterworthQ, 0.0);

    // A NaN or overflow that got into a filter would stay there for good; start it afresh.
    for (auto* f : allFilters())
        f->resetBrokenChannels();

    // While the room is silent its filter is not run; let it start from rest when it returns.
    if (roomAmount == 0.0f)
        roomLowPass.reset();
}

void CabinetStage::runModel (Lanes& lanes, StereoSlice slice, float (&micMix)[2][maxSliceSize], int begin, int end) noexcept
{
    const auto balanceRight = simd::bothFloats (balance), balanceLeft = simd::bothFloats (1.0f - balance);

    for (int i = begin; i < end; ++i)
    {
        const auto y = simd::makeFloats (finiteOrZero (slice.left[i]), finiteOrZero (slice.right[i]));
        simd::storeSides (micMix[0], micMix[1], i, lanes.modelPeak.step (lanes.modelLowPass.step (lanes.modelHighPass.step (y))));
    }

#if SUVEL_SSE2 && SUVEL_WIDE_VECTOR_CODE
    if (wideVectorsInUse())
    {
        // The microphones' lanes go through their filters for the wide pass and come back after it.
        for (auto* f : { &lanes.mic1LowPass, &lanes.mic1Peak, &lanes.mic2LowPass, &lanes.mic2Peak })
            f->save();
        runMicrophonesWide (mic1LowPass, mic1Peak, mic2LowPass, mic2Peak, balance, micMix[0], micMix[1], begin, end);
        lanes.mic1LowPass = StereoChain<1> (mic1LowPass);
        lanes.mic1Peak = StereoChain<1> (mic1Peak);
        lanes.mic2LowPass = StereoChain<1> (mic2LowPass);
        lanes.mic2Peak = StereoChain<1> (mic2Peak);
        return;
    }
#endif

    for (int i = begin; i < end; ++i)
    {
        const auto c = simd::loadSides (micMix[0], micMix[1], i);
        const auto m1 = lanes.mic1Peak.step (lanes.mic1LowPass.step (c));
        const auto m2 = lanes.mic2Peak.step (lanes.mic2LowPass.step (c));

        // Weighted on both sides so that 0 % and 100 % give each microphone exactly, alone.
        simd::storeSides (micMix[0], micMix[1], i, m1 * balanceLeft + m2 * balanceRight);
    }
}

void CabinetStage::process (StereoSlice slice) noexcept
{
    const int n = std::min (slice.numSamples, maxSliceSize);
    float mixAt[maxSliceSize], enabledAt[maxSliceSize], levelAt[maxSliceSize];
    mix.fill (mixAt, n);
    enabled.fill (enabledAt, n);
    levelGain.fill (levelAt, n);

    // Both channels step through the chain side by side, in passes over a run: the filters of one
    // pass overlap from sample to sample, where one long chain per sample would wait on itself.
    Lanes lanes (*this);
    float micMix[2][maxSliceSize], reflections[2][maxSliceSize];
    float response[2][maxSliceSize], share[maxSliceSize];
    const bool responsesPlay = impulses.isActive();

    if (responsesPlay)
    {
        float input[2][maxSliceSize];

        for (int i = 0; i < n; ++i)
            input[0][i] = finiteOrZero (slice.left[i]), input[1][i] = finiteOrZero (slice.right[i]);

        impulses.process (input[0], input[1], response[0], response[1], share, n, impulsesChosen, balance);
    }

    // The responses take the microphones' place; the room and everything after act on them alike.
    // Where they are the whole sound the model and microphones are not run but held at rest, so as
    // the responses' share falls they start from rest, faded in by that share, at the same sample
    // however the slices fall.
    for (int begin = 0; begin < n;)
    {
        const auto modelHeardAt = [&] (int i) { return ! responsesPlay || share[i] < 1.0f; };
        const bool modelHeard = modelHeardAt (begin);
        int end = begin + 1;

        while (end < n && modelHeardAt (end) == modelHeard)
            ++end;

        if (modelHeard)
        {
            runModel (lanes, slice, micMix, begin, end);

            if (responsesPlay)
                for (int c = 0; c < 2; ++c)
                    for (int i = begin; i < end; ++i)
                        micMix[c][i] = micMix[c][i] * (1.0f - share[i]) + response[c][i] * share[i]; // exact at both ends
        }
        else
        {
            lanes.restModel();

            for (int c = 0; c < 2; ++c)
                std::copy (response[c] + begin, response[c] + end, micMix[c] + begin);
        }

        begin = end;
    }

    // The reflections read the microphone mix itself, so the room follows the balance. The room
    // takes a slice in one or a few runs; only at very low rates does it go sample by sample.
    const bool roomHeard = roomAmount != 0.0f;
    const int runLimit = std::min (room.getRunLimit (0), room.getRunLimit (1));
    const bool roomInRuns = runLimit > 0;
    if (roomInRuns)
        for (int begin = 0; begin < n; begin += runLimit)
            for (int c = 0; c < 2; ++c)
                room.process (c, micMix[c] + begin, reflections[c] + begin, std::min (runLimit, n - begin));

    const auto amount = simd::bothFloats (roomAmount);

    for (int i = 0; i < n; ++i)
    {
        auto mixed = simd::loadSides (micMix[0], micMix[1], i);
        if (! roomInRuns)
        {
            room.write (0, simd::left (mixed));
            room.write (1, simd::right (mixed));
            if (roomHeard)
                reflections[0][i] = room.read (0), reflections[1][i] = room.read (1);
        }
        if (roomHeard)
            mixed = mixed + lanes.roomLowPass.step (simd::loadSides (reflections[0], reflections[1], i)) * amount;

        const auto x = lanes.highCut.step (lanes.lowCut.step (mixed));
        const auto y = simd::makeFloats (finiteOrZero (slice.left[i]), finiteOrZero (slice.right[i]));
        const auto m = simd::bothFloats (mixAt[i] * 0.01f);
        const auto en = simd::bothFloats (enabledAt[i]);
        const auto level = simd::bothFloats (levelAt[i]);
        simd::storeSides (slice.left, slice.right, i, y + en * (level * (y + m * (x - y)) - y));
    }

    lanes.save();
}

} // namespace suvel
