/*
 * Turns the two channel peaks, given as linear amplitude, into dB text and into segmented meters.
 * paint loads each channel's peak once, so that channel's bar and number come from the same
 * reading.
 */
#include "editor/pages/LevelMeters.h"

#include "editor/look/SuvelLook.h"

#include <cmath>

namespace suvel
{

namespace
{
juce::String peakText (float p)
{
    // Below 1e-6 (-120 dB) the text is "-inf", which also keeps log10 away from zero. Otherwise it
    // shows one decimal: 0.25 gives 20·log10(0.25) = -12.04, shown as "-12.0".
    return p < 1.0e-6f ? juce::String ("-inf") : juce::String (20.0f * std::log10 (p), 1);
}
} // namespace

juce::String levelMeterText (const std::array<std::atomic<float>, 2>& peaks)
{
    return "Left " + peakText (peaks[0].load()) + " dB, Right " + peakText (peaks[1].load()) + " dB";
}

void paintLevelMeters (juce::Graphics& g, const std::array<std::atomic<float>, 2>& peaks, const MeterPlacement& where)
{
    const float meterHeight = where.meterHeight;
    const float y0 = where.baseLine;

    g.setFont (uiFont (12.0f));
    const int xs[] = { 1410, 1468 };
    for (int channel = 0; channel < 2; ++channel)
    {
        const int x = xs[channel];
        const float p = peaks[(size_t) channel].load();
        // Clamping at 1e-6 makes silence -120 dB, below every segment's threshold, so no segment
        // lights.
        const float db = 20.0f * std::log10 (juce::jmax (p, 1.0e-6f));

        for (int j = 0; j < 20; ++j)
        {
            // Segment j lights from 3j - 60 dB, so j = 0 lights at -60 dB and j = 19 at -3 dB.
            // Segments 0-14 take the first colour, 15-17 (-15 to -9 dB) the second, and 18-19 the
            // third.
            const bool lit = db >= (float) (3 * j - 60);
            g.setColour (! lit ? Palette::border.withAlpha (0.45f)
                         : j < 15 ? juce::Colour (0xff728346) : j < 18 ? juce::Colour (0xffcfaa51) : juce::Colour (0xffb54a2a));
            g.fillRoundedRectangle ((float) x, y0 - meterHeight * (float) j / 20.0f, 14.0f, meterHeight / 20.0f - 1.0f, 2.0f);
        }

        g.setColour (Palette::mutedInk);
        g.drawText (channel == 0 ? "L" : "R", x - 3, where.letterY, 20, 17, juce::Justification::centred, false);
        g.setColour (Palette::ink);
        g.drawText (peakText (p), x - 20, where.valueY, 54, 20,
                    juce::Justification::centred, false);
    }

    g.setColour (Palette::mutedInk);
    for (int v : { 0, -12, -24, -48 })
        g.drawText (juce::String (v), 1500, (int) y0 - (int) ((float) (v + 60) / 60.0f * meterHeight) - 4, 44, 18,
                    juce::Justification::centred, false);
}

} // namespace suvel
