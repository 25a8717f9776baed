/*
 * Builds the Cab page from the sound's current state: the cabinet and microphone choices with
 * their "<" and ">" cyclers, captions naming loaded impulse responses, load and clear buttons, and
 * eight deck controls. build records shownResponses in builtResponses, and tick compares the two
 * to rebuild the page when the custom state or either name changes. Loads, clears and drops
 * therefore only change the sound and leave the redraw to the next tick. While custom responses
 * play, the cabinet's arrows step Mic 1 through the last IR folder using steppedImpulseFile.
 */
#include "editor/pages/CabPage.h"

#include "base/parameters/ParameterIndex.h"
#include "editor/pages/ImpulseFolder.h"
#include "editor/pages/PagePainting.h"

namespace suvel
{

namespace
{
    // Choice 3 is the one playsResponses treats as "Custom IR"; the arrows only ever produce
    // choices 0 to 2, so they never land on it.
    constexpr int customChoice = 3;
    constexpr float dimmedAlpha = 0.35f;
}

CabPage::CabPage (const EditorServices& p, PageHost& h, const PageImages& i) : services (p), host (h), images (i) {}

CabPage::~CabPage() = default;

bool CabPage::playsResponses() const
{
    // True only when the cabinet is on choice 3 and the sound reports holding a response; choice 3
    // with nothing held counts as not custom here.
    return (int) services.sound.getParameterValue (ParameterIndex::cabModel) == customChoice && services.sound.holdsImpulseResponse();
}

juce::String CabPage::shownResponses() const
{
    // Joins the custom flag and both names, e.g. "1|A|" while custom plays with only Mic 1 holding
    // response A; a change in any of the three parts makes tick rebuild.
    return juce::String ((int) playsResponses()) + "|" + services.sound.getImpulseResponseName (0) + "|" + services.sound.getImpulseResponseName (1);
}

void CabPage::build (PageCanvas& canvas)
{
    using namespace ParameterIndex;
    // Recorded before anything is placed, so the next tick compares against the state this build
    // shows and does not rebuild again for it.
    builtResponses = shownResponses();
    const bool custom = playsResponses();
    const juce::String names[] = { services.sound.getImpulseResponseName (0), services.sound.getImpulseResponseName (1) };

    canvas.addParameterControl (cabModel, { 80, 190, 208, 82 }, false);

    if (custom)
    {
        // With both names set, the caption gets one line per mic; otherwise the concatenation
        // yields the one name present, or an empty caption if neither is.
        const auto text = names[0].isNotEmpty() && names[1].isNotEmpty() ? "Mic 1: " + names[0] + "\nMic 2: " + names[1]
                                                                          : names[0] + names[1];
        auto* caption = canvas.addCaption (text, { 72, 284, 230, 96 }, 18.0f);
        caption->setName ("IR name");
    }
    else
    {
        canvas.addCaption ("PROCEDURAL VOICING\n\nCabinet, microphone and position shape the tone.", { 72, 284, 230, 96 }, 16.0f);
    }

    canvas.addPageButton ("Load IR...", { 72, 388, 124, 40 }, [this] { chooseImpulseFile (0); }, false)->setTooltip (
        "Load an impulse response (WAV, AIFF or FLAC) into Mic 1 and play it as \"Custom IR\"");
    auto* clear = canvas.addPageButton ("Clear IR", { 204, 388, 100, 40 }, [this] { clearImpulses(); }, false);
    clear->setTooltip ("Remove the impulse responses and return to the cabinet chosen before");
    // Enabled only while a response is held, so there is always something to clear when it is
    // pressed.
    clear->setEnabled (services.sound.holdsImpulseResponse());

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
        // The registry is indexed by parameter index, giving button names such as "Previous "
        // followed by the cabinet's label.
        const auto& label = parameterRegistry()[(size_t) cycler.index].label;
        for (int step : { -1, 1 })
        {
            // Copied into a local int so the lambda captures a value; the loop's cycler is a
            // reference into an array that dies when build returns.
            const int index = cycler.index;
            auto* button = canvas.addPageButton (step < 0 ? "<" : ">", { step < 0 ? cycler.leftX : cycler.rightX, cycler.y, 28, 44 },
                                                 [this, index, step] { onCycleChoice (index, step); }, false,
                                                 { ButtonChrome::nav, step < 0 ? ButtonIcon::previous : ButtonIcon::next });
            const auto name = (step < 0 ? "Previous " : "Next ") + label;
            button->setName (name);
            button->setTooltip (name);
        }
    }

    // Each microphone card names its response while "Custom IR" plays it.
    const juce::String captions[] = { "Mic voicing and\noff-axis colour", "Blend both microphones\nin Advanced" };
    const int captionY[] = { 289, 466 };

    for (int slot = 0; slot < 2; ++slot)
    {
        // A slot shows "IR: name" only while custom plays and that slot has a name; otherwise it
        // shows the mic's fixed description at the smaller size.
        const bool named = custom && names[slot].isNotEmpty();
        // Caption and button sit just above the slot's row: for Mic 1 (y 289) the caption starts
        // at 285 and the button at 287.
        canvas.addCaption (named ? "IR: " + names[slot] : captions[slot], { 1320, captionY[slot] - 4, 140, 40 }, named ? 14.0f : 12.0f);
        auto* load = canvas.addPageButton ("Load IR...", { 1466, captionY[slot] - 2, 96, 34 }, [this, slot] { chooseImpulseFile (slot); }, false);
        load->setName ("Load IR for Mic " + juce::String (slot + 1));
        load->setTooltip ("Load an impulse response into Mic " + juce::String (slot + 1));
    }

    const int deck[] = { cabPosition1, cabPosition2, cabRoom, cabRoomSize, cabLowcut, cabHighcut, cabLevel, cabMix };
    for (int k = 0; k < 8; ++k)
    {
        // Controls step 194 px from x 35, so the mix control (k = 7) starts at 35 + 194 × 7 =
        // 1393.
        auto* control = canvas.addParameterControl (deck[k], { 35 + 194 * k, 609, 168, 184 }, false);

        // A response is one fixed microphone placement: the positions do nothing to it.
        if (custom && control != nullptr && (deck[k] == cabPosition1 || deck[k] == cabPosition2))
            control->setAlpha (dimmedAlpha);
    }
}

void CabPage::tick()
{
    // Polling catches every change to the responses, whatever made it. The rebuild runs build,
    // which re-records builtResponses, so each change rebuilds once.
    if (shownResponses() != builtResponses)
        host.rebuildPage();
}

void CabPage::onCycleChoice (int parameterIndex, int step)
{
    // The value is truncated to an int. Value 3 ("Custom IR") is treated as 2, so the arrows leave
    // it: step +1 gives (2 + 1 + 3) % 3 = 0 and step -1 gives 1. From value 2, step +1 wraps to 0.
    const int value = (int) services.sound.getParameterValue (parameterIndex);

    // With "Custom IR" playing, the cabinet's arrows go through the IR folder, as through a pack.
    if (parameterIndex == ParameterIndex::cabModel && playsResponses())
    {
        // With nothing held, the empty name matches no file, so stepping starts at the folder's
        // first file going forward or its last going back.
        const auto held = services.sound.getImpulseResponse (0);
        const auto next = steppedImpulseFile (services.library.getLastImpulseFolder(), held != nullptr ? held->fileName : juce::String(), step);

        // A missing or empty folder gives an empty File; the cabinet then falls through to the
        // ordinary three-way step below, which leaves "Custom IR".
        if (next != juce::File())
        {
            // Returns whether or not the load worked; a failed load shows its message and leaves
            // the cabinet parameter untouched.
            loadImpulseFile (0, next);
            return;
        }
    }

    // Only the first three choices: "Custom IR" is chosen by loading a response.
    services.sound.setParameterValue (parameterIndex, (float) ((std::min (value, 2) + step + 3) % 3));
}

void CabPage::chooseImpulseFile (int slot)
{
    // Kept in a member so the chooser outlives this call while its dialog is open; a second call
    // replaces and destroys the previous chooser.
    fileChooser = std::make_unique<juce::FileChooser> ("Load impulse response", services.library.getLastImpulseFolder(),
                                                       "*.wav;*.wave;*.aif;*.aiff;*.aifc;*.flac", true);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [window = juce::Component::SafePointer<juce::Component> (&host.getWindow()), this, slot] (const juce::FileChooser& chooser)
    {
        // The SafePointer skips the load if the window has gone before a file was picked; a
        // cancelled dialog gives an empty File and loads nothing.
        if (window != nullptr && chooser.getResult() != juce::File())
            loadImpulseFile (slot, chooser.getResult());
    });
}

bool CabPage::loadImpulseFile (int slot, const juce::File& file)
{
    // The result carries a loaded flag and a message; only a successful load moves the remembered
    // folder that the chooser and the arrows start from.
    const auto result = services.sound.loadImpulseResponse (slot, file);
    const bool loaded = result.loaded;

    // Remembered for the next chooser and the arrows; a folder that cannot be kept says so instead.
    if (loaded)
        services.library.setLastImpulseFolder (file.getParentDirectory());
    else
        host.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Impulse response", result.message);

    // The page rebuilds on its next tick, never under the button that asked.
    return loaded;
}

void CabPage::clearImpulses()
{
    // Clears both slots; shownResponses then changes and the next tick rebuilds the page.
    for (int slot = 0; slot < 2; ++slot)
        services.sound.clearImpulseResponse (slot);
}

void CabPage::loadDroppedFiles (const juce::StringArray& files)
{
    // Only the first two entries are taken, by position: a relative first path is skipped but
    // still uses Mic 1's place, so the second file goes to Mic 2.
    for (int i = 0; i < juce::jmin (2, files.size()); ++i)
        if (juce::File::isAbsolutePath (files[i]))
            loadImpulseFile (i, juce::File (files[i]));
}

void CabPage::paint (juce::Graphics& g)
{
    // Image 4 is drawn first; the cabinet card and the two microphone cards are painted over it,
    // then the deck.
    drawPageImage (g, images, 4, { 0, 92, 1600, 469 }, { 0, 98, 1672, 490 });

    for (const juce::Rectangle<float> r : { juce::Rectangle<float> (48, 179, 272, 265), juce::Rectangle<float> (1300, 179, 278, 151),
                                            juce::Rectangle<float> (1300, 356, 278, 153) })
        paintCard (g, r, juce::Colour (0xffeee4d6), true, 12.0f, 0.4f);

    paintControlDeck (g, 610.0f);
    paintDeckDividers (g, { 414, 802, 1190 }, 655.0f, 756.0f);
}

} // namespace suvel
