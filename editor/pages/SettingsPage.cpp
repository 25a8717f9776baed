/*
 * Builds and paints the Settings page in fixed design coordinates. build lays out captions,
 * parameter controls and buttons through the canvas and reads the sample rate, latency and capture
 * rate only then, so they show the values of the last build. The MIDI button only flips
 * midiSectionShown and asks the host to rebuild; the rebuilt page then adopts a MidiSettingsPanel
 * last, over the card area. paint draws the dimmed artwork, a mat and four cards beneath the
 * widgets.
 */
#include "editor/pages/SettingsPage.h"

#include "base/parameters/ParameterIndex.h"
#include "core/ProgramVersion.h"
#include "editor/access/ScreenReaderText.h"
#include "editor/look/SuvelLook.h"
#include "editor/pages/MidiSettingsPanel.h"
#include "editor/pages/PagePainting.h"

#include <cmath>

namespace suvel
{

namespace
{
// Whole values print without a decimal part: 48000.0 gives "48000", while 44100.5 stays "44100.5".
// The 1e15 bound keeps the cast inside int64 range; NaN and infinity fail the test and print as a
// double.
juce::String numberWithoutForcedDecimals (double value)
{
    if (value == std::floor (value) && std::abs (value) < 1.0e15)
        return juce::String ((juce::int64) value);
    return juce::String (value);
}
} // namespace

namespace
{
/** The caption beside a control names it for a screen reader, which then reads the caption once. */
void labelControl (juce::Label* caption, SuvelControl* control)
{
    // addParameterControl returns null for an index outside the registry, so either pointer can be
    // missing.
    if (caption == nullptr || control == nullptr)
        return;
    control->setAccessibleTitle (caption->getText());
    hideFromScreenReaders (*caption);
}
} // namespace

SettingsPage::SettingsPage (const EditorServices& p, PageHost& h, const PageImages& i) : services (p), host (h), images (i) {}

void SettingsPage::build (PageCanvas& canvas)
{
    canvas.addCaption ("S E T T I N G S", { 96, 132, 780, 52 }, 30.0f);
    canvas.addCaption ("Make Suvel feel at home in your studio.", { 97, 186, 980, 32 }, 20.0f);
    canvas.addCaption (juce::String ("Orlavi Suvel ") + programVersion, { 96, 794, 1400, 22 }, 12.0f);

    canvas.addCaption ("A U D I O", { 100, 269, 540, 34 }, 23.0f);
    canvas.addCaption ("Your session's audio connection", { 100, 308, 600, 28 }, 17.0f);
    canvas.addCaption ("Sample rate", { 100, 361, 245, 38 }, 18.0f);
    canvas.addCaption (numberWithoutForcedDecimals (services.host.getSampleRate()) + " Hz", { 362, 361, 340, 38 }, 19.0f);
    canvas.addCaption ("Reported latency", { 100, 414, 245, 38 }, 18.0f);
    canvas.addCaption (juce::String (services.host.getLatencySamples()) + " samples", { 362, 414, 340, 38 }, 19.0f);
    canvas.addCaption ("Device setup: host audio preferences.\nStandalone: Options > Audio/MIDI Settings.", { 100, 470, 614, 49 }, 16.0f);

    canvas.addCaption ("A P P E A R A N C E", { 848, 269, 620, 34 }, 23.0f);
    canvas.addCaption ("Materials and proportions", { 848, 308, 620, 28 }, 17.0f);
    labelControl (canvas.addCaption ("Amplifier finish", { 848, 361, 220, 40 }, 18.0f),
                  canvas.addParameterControl (ParameterIndex::visualAmpVariant, { 1072, 356, 422, 50 }, true));
    canvas.addCaption ("Interface scale", { 848, 431, 220, 40 }, 18.0f);
    // Each scale sets the window to that share of the 1600 by 900 design: 80% gives 1280 by 720,
    // 125% gives 2000 by 1125.
    canvas.addPageButton ("80%", { 1076, 431, 126, 40 }, [this] { onScaleClicked (1280, 720); }, false)->setTitle ("Interface scale 80%");
    canvas.addPageButton ("100%", { 1218, 431, 126, 40 }, [this] { onScaleClicked (1600, 900); }, false)->setTitle ("Interface scale 100%");
    canvas.addPageButton ("125%", { 1360, 431, 126, 40 }, [this] { onScaleClicked (2000, 1125); }, false)->setTitle ("Interface scale 125%");
    canvas.addCaption ("Finishes are recalled with your preset.", { 848, 486, 625, 28 }, 16.0f);

    canvas.addCaption ("P R O C E S S I N G", { 100, 573, 540, 34 }, 23.0f);
    labelControl (canvas.addCaption ("Quality", { 100, 631, 240, 40 }, 18.0f),
                  canvas.addParameterControl (ParameterIndex::engineQuality, { 350, 626, 350, 50 }, true));
    labelControl (canvas.addCaption ("Oversampling", { 100, 692, 240, 40 }, 18.0f),
                  canvas.addParameterControl (ParameterIndex::engineOversampling, { 350, 687, 350, 50 }, true));
    canvas.addCaption ("Capture rate", { 100, 743, 240, 38 }, 18.0f);
    const auto capture = services.sound.getCaptureChoice().capture;
    // Without a loaded capture the caption says so instead of giving a rate; the name stays the
    // same so a screen reader keeps one label whichever text shows.
    canvas.addCaption (capture != nullptr ? numberWithoutForcedDecimals (CapturePlayer::captureRate (capture->description)) + " Hz"
                                          : juce::String ("No capture loaded"),
                       { 362, 743, 340, 38 }, 19.0f)
        ->setName ("Capture rate");

    canvas.addCaption ("U P D A T E S", { 848, 573, 640, 34 }, 23.0f);
    canvas.addCaption ("Look for a newer build of Orlavi Suvel and install it.", { 848, 628, 636, 34 }, 18.0f);
    canvas.addPageButton ("Check for updates", { 848, 689, 350, 44 }, [this] { onUpdatePanelClicked(); }, false);

    // The button shows the current state as its toggle and asks for the opposite; the new state
    // takes effect only through the rebuild.
    canvas.addPageButton ("MIDI", { 1316, 150, 220, 48 }, [this] { showMidiSection (! midiSectionShown); }, midiSectionShown)
        ->setTooltip ("MIDI learn, foot switches and program changes");

    // Added after every other widget, so the panel sits above the cards; its bounds, 64 to 1536 by
    // 249 to 791, are exactly the union of the four cards.
    if (midiSectionShown)
        canvas.adopt (std::make_unique<MidiSettingsPanel> (services, [this] { showMidiSection (false); }), { 64, 249, 1472, 542 });
}

void SettingsPage::showMidiSection (bool shown)
{
    // The flag must change before rebuildPage, because build reads it for the button's toggle and
    // for whether the panel exists.
    midiSectionShown = shown;
    host.rebuildPage();
}

void SettingsPage::onScaleClicked (int width, int height)
{
    host.getWindow().setSize (width, height);
}

void SettingsPage::onUpdatePanelClicked()
{
    host.openUpdatePanel();
}

void SettingsPage::paint (juce::Graphics& g)
{
    // Slot 6 is drawn whole into the band below the header; an empty slot draws nothing and the
    // 60% background wash still covers the band.
    drawPageImage (g, images, 6, { 0, 92, 1600, 732 }, images[6].getBounds());
    g.setColour (Palette::background.withAlpha (0.6f));
    g.fillRect (0, 92, 1600, 732);

    // The modulation console behind this page has its rotor at the canvas centre, where the card
    // columns part: a pale mat under the cards keeps it from showing between them.
    g.setColour (Palette::background);
    // The mat reaches 16 px beyond the cards at the sides and top, from 48 to 1552 and down from
    // 233.
    g.fillRoundedRectangle (48.0f, 233.0f, 1504.0f, 620.0f, 22.0f);

    for (const juce::Rectangle<float> r : { juce::Rectangle<float> (64, 249, 704, 288), juce::Rectangle<float> (808, 249, 728, 288),
                                            juce::Rectangle<float> (64, 551, 704, 240), juce::Rectangle<float> (808, 551, 728, 240) })
    {
        // A 3 by 30 accent bar sits 32 px in and 29 px down from each card's top-left corner, just
        // left of the card's heading caption.
        paintCard (g, r, juce::Colour (0xfff1e8db), false, 14.0f, 0.45f);
        g.setColour (Palette::accent.withAlpha (0.5f));
        g.fillRoundedRectangle (r.getX() + 32.0f, r.getY() + 29.0f, 3.0f, 30.0f, 1.5f);
    }
}

} // namespace suvel
