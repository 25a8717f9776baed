/*
 * Places the Modulation page's knobs, switch and captions, setting diameter and accent properties
 * on most knob sliders. It also paints the console artwork with its short rules, dotted arcs and
 * round markers.
 */
#include "editor/pages/ModulationPage.h"

#include "base/parameters/ParameterIndex.h"
#include "editor/look/SuvelLook.h"
#include "editor/pages/PagePainting.h"

#include <cmath>

namespace suvel
{

namespace
{
/** The console's knobs: the chorus and width knobs larger, the movement knobs in the console's
    green, and the captions short enough for the console's plates. */
void styleKnob (SuvelControl* control, int diameter, bool coolAccent, const juce::String& caption = {})
{
    // addParameterControl returns null for an index outside the registry, so each call in build
    // can pass its result straight in.
    if (control == nullptr)
        return;

    auto& props = control->getSlider().getProperties();
    props.set (ControlStyle::diameter, diameter);
    props.set (ControlStyle::coolAccent, coolAccent);
    // An empty caption keeps the control's own caption; width, motion, shimmer and blend pass
    // none.
    if (caption.isNotEmpty())
        control->getCaption().setText (caption, juce::dontSendNotification);
}
} // namespace

ModulationPage::ModulationPage (const PageImages& i) : images (i) {}

void ModulationPage::build (PageCanvas& canvas)
{
    using namespace ParameterIndex;
    canvas.addCaption ("M O D U L A T I O N   &   M O V E M E N T", { 380, 128, 840, 42 }, 21.0f)
        ->setJustificationType (juce::Justification::centred);
    canvas.addCaption ("L I F E   I N   E V E R Y   N O T E", { 460, 173, 680, 26 }, 15.0f)
        ->setJustificationType (juce::Justification::centred);

    // Chorus and width use diameter 110 and the rest use 94. coolAccent is true only for width,
    // motion, shimmer and blend.
    styleKnob (canvas.addParameterControl (chorusMix, { 70, 195, 184, 184 }, false), 110, false, "CHORUS");
    if (auto* chorusSwitch = canvas.addParameterControl (chorusEnabled, { 112, 355, 125, 81 }, false))
        chorusSwitch->getCaption().setText ({}, juce::dontSendNotification);

    canvas.addCaption ("T R E M O L O", { 60, 514, 255, 32 }, 17.0f)->setJustificationType (juce::Justification::centred);
    styleKnob (canvas.addParameterControl (modTremRate, { 32, 560, 150, 184 }, false), 94, false, "RATE");
    styleKnob (canvas.addParameterControl (modTremDepth, { 185, 560, 150, 184 }, false), 94, false, "DEPTH");
    styleKnob (canvas.addParameterControl (modWidth, { 1345, 190, 190, 185 }, false), 110, true);
    styleKnob (canvas.addParameterControl (modMotion, { 1280, 420, 142, 170 }, false), 94, true);
    styleKnob (canvas.addParameterControl (modShimmer, { 1430, 420, 142, 170 }, false), 94, true);
    styleKnob (canvas.addParameterControl (modBlend, { 1360, 620, 160, 174 }, false), 94, true);
}

void ModulationPage::paint (juce::Graphics& g)
{
    // The whole image in slot 6 is scaled into the area under the header, and the gradient then
    // fades its bottom 120 px into the background.
    drawPageImage (g, images, 6, { 0, 92, 1600, 732 }, images[6].getBounds());
    fillVerticalGradient (g, Palette::background.withAlpha (0.0f), 704.0f, Palette::background, 824.0f, { 0.0f, 704.0f, 1600.0f, 120.0f });

    const auto rule = juce::Colour (0xff7a6a53).withAlpha (0.38f);
    g.setColour (rule);
    const juce::Rectangle<int> rules[] = { { 44, 211, 42, 1 }, { 240, 211, 46, 1 }, { 45, 530, 38, 1 }, { 286, 530, 65, 1 },
                                           { 1289, 207, 38, 1 }, { 1545, 207, 30, 1 }, { 1286, 407, 283, 1 },
                                           { 1300, 634, 52, 1 }, { 1524, 634, 47, 1 } };
    for (const auto& r : rules)
        g.fillRect (r);
    g.drawVerticalLine (180, 594.0f, 702.0f);
    g.drawVerticalLine (1425, 465.0f, 557.0f);

    // The dotted arcs around the console's rotor, broken where the captions sit.
    for (int degrees = 0; degrees <= 358; degrees += 2)
    {
        // Skips 33-144° and 213-324°, the sides of the circle, which leaves arcs only over its top
        // and bottom.
        if ((degrees >= 33 && degrees <= 144) || (degrees >= 213 && degrees <= 324))
            continue;
        const float a = juce::degreesToRadians ((float) degrees);
        // Each 1.5 px dot lies on a circle of radius 224 centred at (800, 478). Angles run
        // clockwise from the top, because x uses sin and y uses minus cos: 0° lands at (800, 254)
        // and 180° at (800, 702).
        g.fillEllipse (800.0f + 224.0f * std::sin (a), 478.0f - 224.0f * std::cos (a), 1.5f, 1.5f);
    }
    // These lines cross the circle's top (y 254) and bottom (y 702).
    g.drawVerticalLine (800, 218.0f, 324.0f);
    g.drawVerticalLine (800, 673.0f, 755.0f);

    // Each marker on those lines is a 16 px surface-coloured disc with an 8 px ink centre.
    for (float y : { 234.0f, 272.0f, 677.0f, 714.0f })
    {
        g.setColour (Palette::surface.withAlpha (0.85f));
        g.fillEllipse (792.0f, y - 8.0f, 16.0f, 16.0f);
        g.setColour (Palette::ink.withAlpha (0.8f));
        g.fillEllipse (796.0f, y - 4.0f, 8.0f, 8.0f);
    }
}

} // namespace suvel
