#include "engine/stages/CabinetStage.h"

#include "engine/dsp/FiniteSample.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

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
    setup (Settings());
    reset();
}

void CabinetStage::reset() noexcept
{
    for (auto* f : allFilters())
        f->reset();

    room.reset();
}

void CabinetStage::setup (const Settings& s) noexcept
{
    mix = s.mix;
    enabled = s.enabled;
    levelGain = s.levelGain;
    balance = s.micBalance * 0.01f;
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

void CabinetStage::processSample (float& left, float& right, float mixPercent, float enabledAmount, float level) noexcept
{
    // Both channels step through the chain side by side: the two filter recursions are
    // independent, so the processor overlaps them.
    const float yL = finiteOrZero (left);
    const float yR = finiteOrZero (right);
    float cL = modelHighPass.process (0, yL), cR = modelHighPass.process (1, yR);
    cL = modelLowPass.process (0, cL); cR = modelLowPass.process (1, cR);
    cL = modelPeak.process (0, cL); cR = modelPeak.process (1, cR);

    float m1L = mic1LowPass.process (0, cL), m1R = mic1LowPass.process (1, cR);
    float m2L = mic2LowPass.process (0, cL), m2R = mic2LowPass.process (1, cR);
    m1L = mic1Peak.process (0, m1L); m1R = mic1Peak.process (1, m1R);
    m2L = mic2Peak.process (0, m2L); m2R = mic2Peak.process (1, m2R);

    // Weighted on both sides so that 0 % and 100 % give each microphone exactly, alone.
    float mixL = m1L * (1.0f - balance) + m2L * balance;
    float mixR = m1R * (1.0f - balance) + m2R * balance;

    // The reflections read the microphone mix itself, so the room follows the balance.
    room.write (0, mixL);
    room.write (1, mixR);
    if (roomAmount != 0.0f)
    {
        const float roomL = room.read (0), roomR = room.read (1);
        mixL += roomLowPass.process (0, roomL) * roomAmount;
        mixR += roomLowPass.process (1, roomR) * roomAmount;
    }

    float xL = lowCut.process (0, mixL), xR = lowCut.process (1, mixR);
    xL = highCut.process (0, xL); xR = highCut.process (1, xR);

    const float m = mixPercent * 0.01f;
    left = yL + enabledAmount * (level * (yL + m * (xL - yL)) - yL);
    right = yR + enabledAmount * (level * (yR + m * (xR - yR)) - yR);
}

void CabinetStage::process (StereoSlice slice) noexcept
{
    const int n = std::min (slice.numSamples, maxSliceSize);
    float mixAt[maxSliceSize], enabledAt[maxSliceSize], levelAt[maxSliceSize];
    mix.fill (mixAt, n);
    enabled.fill (enabledAt, n);
    levelGain.fill (levelAt, n);

    for (int i = 0; i < n; ++i)
        processSample (slice.left[i], slice.right[i], mixAt[i], enabledAt[i], levelAt[i]);
}

} // namespace suvel
