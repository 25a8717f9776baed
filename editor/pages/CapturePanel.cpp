/*
 * Builds the Amp page's capture controls and keeps them current: the drop zone over the artwork,
 * the capture's name and details, load and clear buttons, the source segment and two switches.
 * build records what it shows through rememberShown. tick rebuilds the whole page when the
 * capture's sha256 or any of its three switches differs from that record; otherwise it only shows
 * or hides the preparing caption. User actions go through change or load, which edit the sound and
 * ask the host to rebuild at once.
 */
#include "editor/pages/CapturePanel.h"

#include "editor/access/ScreenReaderText.h"
#include "editor/pages/EditorPage.h"

namespace suvel
{

namespace
{
/** The amp's picture as a drop target for capture files; it covers the artwork, where nothing
    else takes clicks. */
class CaptureDropZone : public juce::Component,
                        public juce::FileDragAndDropTarget
{
public:
    explicit CaptureDropZone (std::function<void (const juce::File&)> onDrop) : dropped (std::move (onDrop))
    {
        setName ("Capture drop zone");
    }

    bool isInterestedInFileDrag (const juce::StringArray& files) override
    {
        // Accepts a drag only of exactly one file ending in ".nam", in any letter case; two files,
        // or another type, are refused.
        return files.size() == 1 && files[0].endsWithIgnoreCase (".nam");
    }

    void filesDropped (const juce::StringArray& files, int, int) override
    {
        // Takes the first file; isInterestedInFileDrag has already limited a drop to one.
        if (! files.isEmpty())
            dropped (juce::File (files[0]));
    }

private:
    std::function<void (const juce::File&)> dropped;
};
} // namespace

CapturePanel::CapturePanel (const EditorServices& p, PageHost& h) : services (p), host (h) {}

void CapturePanel::rememberShown()
{
    const auto choice = services.sound.getCaptureChoice();
    // With no capture the hash is an empty string, so tick sees no difference between a cleared
    // capture and one never loaded.
    shownHash = choice.capture != nullptr ? choice.capture->sha256 : juce::String();
    shownPlaying = choice.playCapture;
    shownNormalise = choice.normaliseLoudness;
    shownCalibration = choice.inputCalibration;
}

void CapturePanel::tick()
{
    const auto choice = services.sound.getCaptureChoice();
    const auto hash = choice.capture != nullptr ? choice.capture->sha256 : juce::String();

    // Any difference, such as playCapture switched elsewhere, rebuilds. The rebuild's build calls
    // rememberShown, so each change rebuilds once.
    if (hash != shownHash || choice.playCapture != shownPlaying || choice.normaliseLoudness != shownNormalise
        || choice.inputCalibration != shownCalibration)
        host.rebuildPage();
    else if (preparingCaption != nullptr)
        preparingCaption->setVisible (services.sound.isPreparingCapture());
}

void CapturePanel::build (PageCanvas& canvas)
{
    // Recorded before the widgets are placed, so the next tick compares against exactly what this
    // build shows.
    rememberShown();
    const auto choice = services.sound.getCaptureChoice();
    const auto* capture = choice.capture.get();

    // The drop zone first, under everything else the page places on the artwork; "Load capture..."
    // is the way to the same for the keyboard and a screen reader.
    auto* zone = canvas.adopt (std::make_unique<CaptureDropZone> ([this] (const juce::File& file)
    {
        // The load rebuilds the page, which deletes the zone: not inside its own callback.
        juce::MessageManager::callAsync ([window = juce::Component::SafePointer<juce::Component> (&host.getWindow()), this, file]
        {
            // Loads only if the window still exists and the Amp page is still showing, since
            // either can change between the drop and this deferred call.
            if (window != nullptr && host.getCurrentPage() == EditorPage::Amp)
                load (file);
        });
    }), { 0, 92, 1600, 504 });
    hideFromScreenReaders (*zone);

    canvas.addCaption ("C A P T U R E", { 28, 112, 250, 30 }, 18.0f);
    // Falls back to the name in choice.unread when no capture is ready, and only then to "No
    // capture loaded".
    const auto shownName = capture != nullptr        ? capture->displayName()
                         : choice.unread != nullptr ? choice.unread->name
                                                    : juce::String ("No capture loaded");
    canvas.addCaption (shownName, { 28, 146, 250, 30 }, 17.0f)
        ->setName ("Capture name");

    if (capture != nullptr)
    {
        // Detail lines start at y 180 and step 22 px, skipping empty fields. With all six present,
        // the last sits at 180 + 5 × 22 = 290, above the load button at 326.
        int y = 180;
        const std::pair<const char*, juce::String> lines[] = { { "Model", capture->kind() }, { "Gear", capture->gear() }, { "Tone", capture->toneType() },
                                                               { "Trained by", capture->trainedBy() }, { "Date", capture->date() },
                                                               { "Rate", juce::String (CapturePlayer::captureRate (capture->description), 0) + " Hz" } };
        for (const auto& [label, text] : lines)
        {
            if (text.isEmpty())
                continue;

            canvas.addCaption (juce::String (label) + ": " + text, { 28, y, 250, 22 }, 13.0f)->setName ("Capture " + juce::String (label).toLowerCase());
            y += 22;
        }
    }

    canvas.addPageButton ("Load capture...", { 28, 326, 240, 40 }, [this]
    {
        // Held in the member so it lives while its dialog is open. The empty File leaves the
        // starting folder to the chooser.
        chooser = std::make_unique<juce::FileChooser> ("Load capture", juce::File(), "*.nam", true);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [window = juce::Component::SafePointer<juce::Component> (&host.getWindow()), this] (const juce::FileChooser& dialog)
        {
            if (window != nullptr && dialog.getResult() != juce::File())
                load (dialog.getResult());
        });
    }, false);

    auto* clear = canvas.addPageButton ("Clear capture", { 28, 376, 240, 40 }, [this]
    {
        services.sound.clearCapture();
        // Rebuilds at once, so the name, details and disabled Capture segment reflect the cleared
        // state without waiting for tick.
        host.rebuildPage();
    }, false);
    // Only usable while a capture is loaded.
    clear->setEnabled (capture != nullptr);

    // Kept through a SafePointer so tick can show or hide it without a rebuild; the next rebuild
    // replaces it.
    preparingCaption = canvas.addCaption (Sound::preparingCaptureText, { 28, 426, 250, 24 }, 14.0f);
    preparingCaption->setName ("Capture status");
    preparingCaption->setVisible (services.sound.isPreparingCapture());

    canvas.addCaption ("A M P   S O U R C E", { 1326, 112, 250, 30 }, 18.0f);
    ButtonStyle segment;
    segment.chrome = ButtonChrome::segment;
    // Named for what they play: "Capture" alone is also the heading's word.
    auto* modeled = canvas.addPageButton ("Modeled", { 1326, 150, 122, 40 }, [this] { change ([] (auto& c) { c.playCapture = false; }); },
                                          ! choice.playCapture, segment);
    modeled->setName ("Play the modeled amp");
    modeled->setTooltip ("Play the modeled amp");
    auto* captured = canvas.addPageButton ("Capture", { 1452, 150, 122, 40 }, [this] { change ([] (auto& c) { c.playCapture = true; }); },
                                           choice.playCapture, segment);
    captured->setName ("Play the capture");
    captured->setTooltip ("Play the capture");
    // Disabled with no capture, so the source can only be switched to a capture that exists;
    // Modeled stays available.
    captured->setEnabled (capture != nullptr);

    auto* normalise = canvas.addPageButton ("Normalise capture loudness", { 1326, 210, 248, 40 },
                                            [this] { change ([] (auto& c) { c.normaliseLoudness = ! c.normaliseLoudness; }); },
                                            choice.normaliseLoudness);
    // The lit state comes from choice.normaliseLoudness at each rebuild, not from the click
    // itself; change flips the value and rebuilds.
    normalise->setClickingTogglesState (false);
    auto* calibration = canvas.addPageButton ("Input calibration", { 1326, 260, 248, 40 },
                                              [this] { change ([] (auto& c) { c.inputCalibration = ! c.inputCalibration; }); },
                                              choice.inputCalibration);
    calibration->setClickingTogglesState (false);

    canvas.addCaption ("Drop a .nam file on the amp to load it.", { 1326, 312, 250, 44 }, 13.0f);
}

// Reads the current choice, lets the caller edit the copy, writes it back whole and rebuilds, so
// each switch touches only its own field.
void CapturePanel::change (std::function<void (CaptureChoice&)> edit)
{
    auto choice = services.sound.getCaptureChoice();
    edit (choice);
    services.sound.setCaptureChoice (std::move (choice));
    host.rebuildPage();
}

void CapturePanel::load (const juce::File& file)
{
    const auto result = services.sound.loadCapture (file);

    // On failure the message is shown; the page rebuilds either way, so the name and details match
    // whatever the sound now holds.
    if (! result)
        host.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Capture", result.message);

    host.rebuildPage();
}

} // namespace suvel
