#include "editor/pages/CabPage.h"

#include "core/parameters/ParameterIndex.h"
#include "editor/pages/PagePainting.h"

namespace suvel
{

CabPage::CabPage (SuvelProcessor& p, const PageImages& i) : processor (p), images (i) {}

void CabPage::build (PageCanvas& canvas)
{
    using namespace ParameterIndex;
    canvas.addParameterControl (cabModel, { 80, 190, 208, 82 }, false);
    canvas.addCaption ("PROCEDURAL VOICING\n\nCabinet, microphone and position shape the tone. Original IR recordings pending.",
                       { 72, 284, 230, 146 }, 16.0f);
    canvas.addParameterControl (cabMic1, { 1334, 190, 208, 82 }, false);
    canvas.addParameterControl (cabMic2, { 1334, 367, 208, 82 }, false);

    struct Cycler { int index; int leftX, rightX, y; };
    const Cycler cyclers[] = {
        { cabModel, 51, 290, 223 },
        { cabMic1, 1305, 1544, 223 },
        { cabMic2, 1305, 1544, 400 },
    };
    for (const auto& cycler : cyclers)
    {
        const auto& label = parameterRegistry()[(size_t) cycler.index].label;
        for (int step : { -1, 1 })
        {
            const int index = cycler.index;
            auto* button = canvas.addPageButton (step < 0 ? "<" : ">", { step < 0 ? cycler.leftX : cycler.rightX, cycler.y, 28, 44 },
                                                 [this, index, step] { onCycleChoice (index, step); }, false,
                                                 { ButtonChrome::nav, step < 0 ? ButtonIcon::previous : ButtonIcon::next });
            const auto name = (step < 0 ? "Previous " : "Next ") + label;
            button->setName (name);
            button->setTooltip (name);
        }
    }

    canvas.addCaption ("Mic voicing and off-axis colour", { 1320, 289, 235, 32 }, 14.0f);
    canvas.addCaption ("Blend both microphones in Advanced", { 1320, 466, 235, 32 }, 13.0f);

    const int deck[] = { cabPosition1, cabPosition2, cabRoom, cabRoomSize, cabLowcut, cabHighcut, cabLevel, cabMix };
    for (int k = 0; k < 8; ++k)
        canvas.addParameterControl (deck[k], { 35 + 194 * k, 609, 168, 184 }, false);
}

void CabPage::onCycleChoice (int parameterIndex, int step)
{
    // Only the first three choices: the fourth cabinet ("Custom IR") is never reached by cycling.
    const int value = (int) processor.getParameterValue (parameterIndex);
    processor.setParameterValue (parameterIndex, (float) ((value + step + 3) % 3));
}

void CabPage::paint (juce::Graphics& g)
{
    drawPageImage (g, images, 4, { 0, 92, 1600, 469 }, { 0, 98, 1672, 490 });

    for (const juce::Rectangle<float> r : { juce::Rectangle<float> (48, 179, 272, 265), juce::Rectangle<float> (1300, 179, 278, 151),
                                            juce::Rectangle<float> (1300, 356, 278, 153) })
        paintCard (g, r, juce::Colour (0xffeee4d6), true, 12.0f, 0.4f);

    paintControlDeck (g, 610.0f);
    paintDeckDividers (g, { 414, 802, 1190 }, 655.0f, 756.0f);
}

} // namespace suvel
