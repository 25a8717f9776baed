// The amplifier's capture: the choice kept by the processor, the players built for it off the audio
// thread and their way into the two engines through the sound-change crossfade.

#include "core/processor/SuvelProcessor.h"

#include "core/capture/CaptureLibrary.h"

// Returns a copy taken under captureLock; callers edit the copy and pass it back through
// setCaptureChoice.
SuvelProcessor::CaptureChoice SuvelProcessor::getCaptureChoice() const
{
    const juce::ScopedLock hold (captureLock);
    return captureChoice;
}

void SuvelProcessor::setCaptureChoice (CaptureChoice choice)
{
    // Playing is switched off when there is no capture, so the rest of the code never sees a
    // playing choice without one.
    choice.playCapture = choice.playCapture && choice.capture != nullptr;
    // The players are built before the lock is taken, so preparation does not hold captureLock.
    auto players = makeCapturePlayers (choice);

    {
        const juce::ScopedLock hold (captureLock);
        captureChoice = std::move (choice);
    }

    // Latency is reported at once, before the audio thread takes the players up in
    // startCaptureChange.
    setLatencySamples (engineA.maxLatency + engineA.lookahead + players->getAddedLatency());
    // A later post is what startCaptureChange picks up; installCapturePlayers discards anything
    // still waiting.
    captureHandover.post (std::move (players));
}

// On failure the status is shown and the current choice is kept.
bool SuvelProcessor::loadCaptureFile (const juce::File& file)
{
    juce::String status;
    auto capture = suvel::loadCaptureFile (file, status);

    if (capture == nullptr)
    {
        library.setStatusMessage (status);
        return false;
    }

    // The name is copied before the capture is moved into the choice.
    const auto name = capture->name;
    // Starting from the current choice keeps its loudness and calibration settings.
    auto choice = getCaptureChoice();
    choice.capture = std::move (capture);
    choice.playCapture = true;
    setCaptureChoice (std::move (choice));
    library.setStatusMessage ("Capture \"" + name + "\" loaded");
    return true;
}

void SuvelProcessor::clearCapture()
{
    auto choice = getCaptureChoice();
    choice.capture.reset();
    choice.playCapture = false;
    setCaptureChoice (std::move (choice));
}

// When nothing is to play, an empty set is returned; it still travels through the handover so that
// the engines drop their old player.
std::unique_ptr<suvel::CapturePlayers> SuvelProcessor::makeCapturePlayers (const CaptureChoice& choice) const
{
    auto players = std::make_unique<suvel::CapturePlayers>();

    if (! choice.playCapture || choice.capture == nullptr)
        return players;

    const auto& description = choice.capture->description;
    const auto offsets = suvel::CapturePlayer::levelOffsets (description, choice.normaliseLoudness, choice.inputCalibration);

    // Each engine gets its own player, all prepared with engineA's rate and latency and the same
    // level offsets.
    for (auto& player : players->forEngine)
    {
        player = std::make_unique<suvel::CapturePlayer>();
        player->prepare (description, engineA.sampleRate, engineA.maxLatency, offsets);
    }

    return players;
}

// Sets both engines directly, without a crossfade.
void SuvelProcessor::installCapturePlayers (std::unique_ptr<suvel::CapturePlayers> players)
{
    engineA.setCapturePlayer (players->get (0));
    engineB.setCapturePlayer (players->get (1));
    setLatencySamples (engineA.maxLatency + engineA.lookahead + players->getAddedLatency());

    // Whatever was on its way is replaced by this.
    captureHandover.collectRetired();
    delete captureHandover.take();
    delete incomingCapture;
    incomingCapture = nullptr;
    playingCapture = std::move (players);
}

void SuvelProcessor::startCaptureChange() noexcept
{
    // Only one change runs at a time; a newer post waits in the handover until finishCaptureChange
    // clears incomingCapture.
    if (incomingCapture != nullptr)
        return;

    incomingCapture = captureHandover.take();

    if (incomingCapture == nullptr)
        return;

    // The engine fading in plays the new capture from its start; the values go along.
    crossfade.getStandbyEngine().setCapturePlayer (incomingCapture->get (0));
    // Restarting the crossfade also carries any pending value change, so it is marked applied here
    // to avoid fading to it a second time.
    crossfade.start (lastRendered, latestSnapshot);
    lastAppliedGeneration = lastSeenGeneration;
}

void SuvelProcessor::finishCaptureChange() noexcept
{
    if (incomingCapture == nullptr)
        return;

    // The engine that faded out gets its own copy for the next change.
    crossfade.getStandbyEngine().setCapturePlayer (incomingCapture->get (1));
    // The players that were playing go to the handover's retired list; collectRetired in
    // installCapturePlayers later clears that list.
    captureHandover.retire (playingCapture.release());
    playingCapture.reset (incomingCapture);
    incomingCapture = nullptr;
}

suvel::CaptureStateRecord SuvelProcessor::makeCaptureRecord() const
{
    const auto choice = getCaptureChoice();
    suvel::CaptureStateRecord record;
    record.playCapture = choice.playCapture;
    record.normaliseLoudness = choice.normaliseLoudness;
    record.inputCalibration = choice.inputCalibration;

    if (choice.capture != nullptr)
    {
        record.name = choice.capture->name;
        record.sha256 = choice.capture->sha256;
        record.bytes = choice.capture->bytes;
    }

    return record;
}

// Stored bytes take precedence over the hash. Either way, a failed load still applies the choice
// with no capture, so the modeled amp plays.
void SuvelProcessor::restoreCaptureRecord (const suvel::CaptureStateRecord& record)
{
    CaptureChoice choice;
    choice.normaliseLoudness = record.normaliseLoudness;
    choice.inputCalibration = record.inputCalibration;
    choice.playCapture = record.playCapture;

    if (! record.bytes.isEmpty())
    {
        juce::String status;
        choice.capture = suvel::loadCapture (record.bytes, record.name, status);

        if (choice.capture == nullptr)
            library.setStatusMessage (status + "; the modeled amp plays");
    }
    else if (record.sha256.isNotEmpty())
    {
        // A capture too large for the block is named only: the library may hold a copy.
        choice.capture = suvel::findStoredCapture (library.getRoot(), record.sha256, record.name);

        if (choice.capture == nullptr)
            library.setStatusMessage ("The capture \"" + record.name + "\" is missing; the modeled amp plays");
    }

    setCaptureChoice (std::move (choice));
}

// Returns true with a void entry when there is no capture. Returns false only when storing the
// bytes in the library fails.
bool SuvelProcessor::makePresetCapture (juce::var& entry)
{
    const auto choice = getCaptureChoice();
    entry = juce::var();

    if (choice.capture == nullptr)
        return true;

    // The preset keeps the name and hash; the library keeps the bytes, once per capture.
    juce::String error;
    if (! suvel::storeCapture (library.getRoot(), *choice.capture, error))
    {
        library.setStatusMessage ("Preset not saved: " + error);
        return false;
    }

    auto* object = new juce::DynamicObject();
    // "source" records whether the capture was playing; a capture that is held but not playing is
    // saved as "Modeled".
    object->setProperty ("source", choice.playCapture ? "Capture" : "Modeled");
    object->setProperty ("name", choice.capture->name);
    object->setProperty ("sha256", choice.capture->sha256);
    object->setProperty ("normaliseLoudness", choice.normaliseLoudness);
    object->setProperty ("inputCalibration", choice.inputCalibration);
    entry = juce::var (object);
    return true;
}

void SuvelProcessor::applyPresetCapture (const juce::var& entry)
{
    auto choice = getCaptureChoice();

    // A preset without a capture plays the modeled amp; a capture loaded before stays at hand.
    if (! entry.isObject())
    {
        choice.playCapture = false;
        setCaptureChoice (std::move (choice));
        return;
    }

    const auto name = entry.getProperty ("name", {}).toString().substring (0, 200);
    const auto sha256 = entry.getProperty ("sha256", {}).toString();
    // Missing keys default to loudness normalisation on and input calibration off.
    choice.normaliseLoudness = (bool) entry.getProperty ("normaliseLoudness", true);
    choice.inputCalibration = (bool) entry.getProperty ("inputCalibration", false);
    choice.playCapture = entry.getProperty ("source", {}).toString() == "Capture";

    // The capture is looked up again only when the held one has a different hash, so reapplying a
    // preset with the same capture needs no library search.
    if (choice.capture == nullptr || choice.capture->sha256 != sha256)
    {
        choice.capture = suvel::findStoredCapture (library.getRoot(), sha256, name);

        if (choice.capture == nullptr)
            library.setStatusMessage ("The capture \"" + name + "\" is missing; the modeled amp plays");
    }

    setCaptureChoice (std::move (choice));
}
