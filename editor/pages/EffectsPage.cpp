/*
 * Builds the Effects page: four pedals, each with a name plate, knob and footswitch, a selector
 * choosing which effect's five controls fill the deck, and a description of that effect. fxSection
 * picks the deck's row of sectionControls and the Advanced prefix; the selector changes it on a
 * later message-loop turn and then rebuilds the page. tick watches the four switch values and
 * repaints when one changes, and paint draws each pedal's lamp from the current switch value.
 */
#include "editor/pages/EffectsPage.h"

#include "base/parameters/ParameterIndex.h"
#include "editor/access/ChoiceBox.h"
#include "editor/access/ScreenReaderText.h"
#include "editor/look/SuvelLook.h"
#include "editor/pages/EditorPage.h"
#include "editor/pages/PagePainting.h"

namespace suvel
{

namespace
{
using namespace ParameterIndex;

// These arrays share one order, gate, chorus, delay, reverb, indexed by pedal; the selector's
// items and fxSection follow it too.
const char* const pedalNames[] = { "GATE", "CHORUS", "DELAY", "REVERB" };
const char* const pedalTitles[] = { "Gate pedal", "Chorus pedal", "Delay pedal", "Reverb pedal" };
// Dark ink on the light plates (gate, delay), pale gold on the dark ones.
const juce::Colour pedalNameColours[] = { Palette::ink, juce::Colour (0xffe9bf83), Palette::ink, juce::Colour (0xffe9bf83) };
const int pedalKnobs[] = { gateThreshold, chorusMix, delayMix, reverbMix };
const int pedalSwitches[] = { gateEnabled, chorusEnabled, delayEnabled, reverbEnabled };

const char* const sectionDescriptions[] = {
    "A quieter signal.\nLet each note breathe.",
    "Dreamy movement\nand dimension.",
    "Rhythmic echoes\nthat follow your playing.",
    "Space and depth.\nLet your notes linger.",
};

// One row per effect in the same order; build takes the row fxSection picks and places its five
// controls left to right.
const int sectionControls[4][5] = {
    { gateThreshold, gateAttack, gateHold, gateRelease, gateRange },
    { chorusRate, chorusDepth, chorusMix, chorusLowcut, chorusHighcut },
    { delayTime, delayFeedback, delayMix, delayLowcut, delayHighcut },
    { reverbType, reverbDecay, reverbPredelay, reverbMix, reverbHighcut },
};
} // namespace

EffectsPage::EffectsPage (const EditorServices& p, PageHost& h, const PageImages& i) : services (p), host (h), images (i) {}

juce::StringArray EffectsPage::advancedPrefixes() const
{
    // Any section above 2 maps to "reverb.", matching the clamp build applies.
    return { fxSection == 0 ? "gate." : fxSection == 1 ? "chorus." : fxSection == 2 ? "delay." : "reverb." };
}

void EffectsPage::build (PageCanvas& canvas)
{
    for (int j = 0; j < 4; ++j)
    {
        // The pedal's name only shows which effect is below; it takes no clicks and no focus.
        auto* name = canvas.addPageButton (pedalNames[j], { 198 + 318 * j, 365, 240, 45 }, nullptr, j == fxSection,
                                           { ButtonChrome::pedal });
        // Both text colours are set alike so the name reads the same whether the plate is on or
        // off; on marks the pedal the deck shows.
        name->setColour (juce::TextButton::textColourOffId, pedalNameColours[j]);
        name->setColour (juce::TextButton::textColourOnId, pedalNameColours[j]);
        name->setInterceptsMouseClicks (false, false);
        name->setWantsKeyboardFocus (false);
        hideFromScreenReaders (*name); // the pedal's controls and the section choice say it

        // The deck below repeats a pedal's knob: the pedal's controls say they are the pedal's.
        const juce::String pedal (pedalTitles[j]);
        // Pedals step 322 px, so the reverb knob starts at 264 + 322 × 3 = 1230. Its title
        // becomes, e.g., "Reverb pedal" followed by the knob's label.
        if (auto* knob = canvas.addParameterControl (pedalKnobs[j], { 264 + 322 * j, 235, 120, 135 }, true))
            knob->setAccessibleTitle (pedal + " " + knob->getEntry().label);
        if (auto* pedalSwitch = canvas.addParameterControl (pedalSwitches[j], { 260 + 322 * j, 480, 128, 55 }, true))
            pedalSwitch->setAccessibleTitle (pedal);
    }

    auto selector = std::make_unique<ChoiceBox>();
    selector->setName ("FX parameter section");
    selector->setTitle ("Effect shown below");
    selector->addItemList ({ "GATE", "CHORUS", "DELAY", "REVERB" }, 1);
    // Item ids start at 1, so section 0 is id 1. No notification is sent, so setting it here does
    // not fire onChange during build.
    selector->setSelectedId (fxSection + 1, juce::dontSendNotification);
    auto* box = selector.get();
    // The raw pointer stays valid after ownership moves to the canvas, for as long as the canvas
    // keeps the selector.
    selector->onChange = [this, box] { onFxSectionChanged (*box); };
    canvas.adopt (std::move (selector), { 64, 631, 235, 38 });

    // Clamped so an out-of-range fxSection cannot index past the four rows or descriptions.
    const int section = juce::jlimit (0, 3, fxSection);
    auto* description = canvas.addCaption (sectionDescriptions[section], { 64, 677, 220, 68 }, 19.0f);
    description->setColour (juce::Label::textColourId, Palette::mutedInk);

    const int xs[] = { 330, 575, 820, 1065, 1310 };
    for (int k = 0; k < 5; ++k)
        canvas.addParameterControl (sectionControls[section][k], { xs[k], 610, 185, 185 }, false);
}

void EffectsPage::onFxSectionChanged (juce::ComboBox& selector)
{
    // The rebuild deletes the selector, so it must not run inside the selector's own callback.
    const int section = selector.getSelectedId() - 1;
    // The id is read now, before the selector can be deleted. An id of 0 (nothing selected) gives
    // -1, which the range check below rejects.
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<juce::Component> (&host.getWindow()), this, section]
    {
        // Also skips the change if the page left Effects before this deferred call ran.
        if (window == nullptr || host.getCurrentPage() != EditorPage::Effects || ! juce::isPositiveAndBelow (section, 4))
            return;
        fxSection = section;
        host.rebuildPage();
    });
}

void EffectsPage::tick()
{
    for (size_t i = 0; i < 4; ++i)
    {
        const float value = services.sound.getParameterValue (pedalSwitches[i]);
        if (value != shownPedalStates[i]) // also true for a NaN entry
        {
            // Records the value so each change repaints once. The -1 starting values make the
            // first tick repaint for any switch value other than -1.
            shownPedalStates[i] = value;
            host.getWindow().repaint();
        }
    }
}

void EffectsPage::paint (juce::Graphics& g)
{
    drawPageImage (g, images, 12, { 0, 92, 1600, 522 }, { 0, 0, 2197, 716 });

    for (int i = 0; i < 4; ++i)
    {
        // Lamps step 322 px from x 324, so the delay lamp sits at 968. The chorus lamp is
        // red-orange and the others amber.
        const float x = 324.0f + 322.0f * (float) i;
        const auto lamp = juce::Colour (i == 1 ? 0xffff5527 : 0xffffc46c);
        // The switch counts as on above 0.5; paint reads it fresh rather than from
        // shownPedalStates.
        const bool on = services.sound.getParameterValue (pedalSwitches[i]) > 0.5f;

        if (on)
        {
            // A radial glow of radius 20 around the lamp, fading to transparent, drawn only while
            // the pedal is on.
            g.setGradientFill (juce::ColourGradient (lamp.withAlpha (0.65f), x, 220.0f, lamp.withAlpha (0.0f), x + 20.0f, 220.0f, true));
            g.fillEllipse (x - 20.0f, 200.0f, 40.0f, 40.0f);
        }
        g.setColour (juce::Colour (0xff694425));
        g.fillEllipse (x - 9.0f, 211.0f, 18.0f, 18.0f);
        g.setColour (on ? lamp : juce::Colour (0xff7c5c38));
        g.fillEllipse (x - 6.0f, 214.0f, 12.0f, 12.0f);
        g.setColour (juce::Colours::white.withAlpha (on ? 0.9f : 0.18f));
        g.fillEllipse (x - 3.0f, 215.0f, 4.0f, 6.0f);
    }

    paintControlDeck (g, 614.0f);
    g.setColour (juce::Colour (0xffdca94a));
    // A gold bar at the deck's left edge, beside the selector and description.
    g.fillRoundedRectangle (45.0f, 632.0f, 5.0f, 116.0f, 2.5f);
    paintDeckDividers (g, { 300, 545, 790, 1035, 1280 }, 660.0f, 756.0f);
}

} // namespace suvel
