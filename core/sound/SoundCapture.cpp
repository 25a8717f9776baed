// The amplifier's capture: the choice kept with the sound and how it is stored in states and presets.

#include "core/sound/Sound.h"

#include "core/sound/AudioPath.h"

#include "core/capture/CaptureLibrary.h"
#include "core/sound/CaptureState.h"

namespace suvel
{

CaptureChoice Sound::getCaptureChoice() const
{
    const juce::ScopedLock hold (captureLock);
    return captureChoice;
}

void Sound::setCaptureChoice (CaptureChoice choice)
{
    if (choice.capture != nullptr)
        choice.unread.reset();

    choice.playCapture = choice.playCapture && (choice.capture != nullptr || choice.unread != nullptr);

    {
        const juce::ScopedLock hold (captureLock);
        captureChoice = choice;
    }

    audioPath.playCapture (choice);
}

LoadResult Sound::loadCapture (const juce::File& file)
{
    juce::String problem;
    auto capture = LoadedCapture::read (file, problem);

    if (capture == nullptr)
        return LoadResult::failure (problem);

    const auto name = capture->name;
    auto choice = getCaptureChoice();
    choice.capture = std::move (capture);
    choice.playCapture = true;
    setCaptureStatus ("Capture \"" + name + "\" loaded");
    setCaptureChoice (std::move (choice));
    return LoadResult::success (getCaptureStatus());
}

bool Sound::isPreparingCapture() const { return audioPath.isPreparingCapture(); }

juce::String Sound::getCaptureStatus() const
{
    if (isPreparingCapture())
        return preparingCaptureText;

    const juce::ScopedLock hold (captureLock);
    return captureStatus;
}

void Sound::setCaptureStatus (const juce::String& text)
{
    const juce::ScopedLock hold (captureLock);
    captureStatus = text;
}

void Sound::finishCapture() { audioPath.finishCapture(); }

void Sound::readCapture()
{
    auto choice = getCaptureChoice();

    if (choice.capture != nullptr || choice.unread == nullptr)
        return;

    juce::String problem;
    choice.capture = choice.unread->read (problem);
    captureBuildEnded (choice.capture != nullptr ? juce::String() : problem, choice);
}

LoadResult Sound::withCaptureProgress (const juce::String& problem) const
{
    return LoadResult::success (problem.isEmpty() && isPreparingCapture() ? juce::String (preparingCaptureText) : problem);
}

void Sound::captureBuildEnded (const juce::String& problem, const CaptureChoice& built)
{
    if (problem.isEmpty())
    {
        // A capture read with its build takes the place of its name, unless chosen away meanwhile.
        const juce::ScopedLock hold (captureLock);
        if (built.unread != nullptr && captureChoice.unread == built.unread)
        {
            captureChoice.capture = built.capture;
            captureChoice.unread.reset();
        }
        return;
    }

    // The modeled amp plays, as for a stored capture that cannot be read; the choice says so, so
    // that a state saved now does not name a capture that does not play.
    CaptureChoice modeled;
    {
        const juce::ScopedLock hold (captureLock);
        captureStatus = problem + "; the modeled amp plays";
        modeled = captureChoice;
    }

    modeled.capture.reset();
    modeled.unread.reset();
    modeled.playCapture = false;
    setCaptureChoice (std::move (modeled));
}

void Sound::clearCapture()
{
    auto choice = getCaptureChoice();
    choice.capture.reset();
    choice.unread.reset();
    choice.playCapture = false;
    setCaptureChoice (std::move (choice));
}





juce::ValueTree Sound::makeCaptureTree() const
{
    const auto choice = getCaptureChoice();
    CaptureStateRecord record;
    record.playCapture = choice.playCapture;
    record.normaliseLoudness = choice.normaliseLoudness;
    record.inputCalibration = choice.inputCalibration;

    if (choice.capture == nullptr && choice.unread != nullptr)
    {
        // Not read yet: saved as it came, with the switches as they are now.
        auto carried = choice.unread->stored.createCopy();
        const auto current = makeCaptureState (record);
        for (int i = 0; i < current.getNumProperties(); ++i)
            carried.setProperty (current.getPropertyName (i), current.getProperty (current.getPropertyName (i)), nullptr);
        return carried;
    }

    if (choice.capture != nullptr)
    {
        record.name = choice.capture->name;
        record.sha256 = choice.capture->sha256;
        record.bytes = choice.capture->bytes;
    }

    return makeCaptureState (record);
}

juce::String Sound::restoreCaptureRecord (const CaptureStateRecord& record, const juce::ValueTree& stored)
{
    juce::String problem;
    CaptureChoice choice;
    choice.normaliseLoudness = record.normaliseLoudness;
    choice.inputCalibration = record.inputCalibration;
    choice.playCapture = record.playCapture;

    if (stored.getProperty ("data").toString().isNotEmpty())
    {
        // Unpacking and reading a large capture takes a while: it is done with the build.
        auto unread = std::make_shared<CaptureChoice::Unread>();
        unread->name = record.name;
        unread->stored = stored.createCopy();
        unread->read = [carried = unread->stored] (juce::String& readProblem) -> std::shared_ptr<const LoadedCapture>
        {
            CaptureStateRecord full;
            if (! readCaptureState (carried, full, readProblem))
                return {};

            return LoadedCapture::fromBytes (full.bytes, full.name, readProblem);
        };
        choice.unread = std::move (unread);
    }
    else if (record.sha256.isNotEmpty())
    {
        // A capture too large for the block is named only: the library may hold a copy.
        choice.capture = findStoredCapture (library.getRoot(), record.sha256, record.name);

        if (choice.capture == nullptr)
            problem = "The capture \"" + record.name + "\" is missing; the modeled amp plays";
    }

    setCaptureStatus (problem);
    setCaptureChoice (std::move (choice));
    return problem;
}

bool Sound::makePresetCapture (juce::var& entry)
{
    // The preset keeps what the library keeps, the read capture.
    if (getCaptureChoice().unread != nullptr)
        finishCapture();

    const auto choice = getCaptureChoice();
    entry = juce::var();

    if (choice.capture == nullptr)
        return true;

    // The preset keeps the name and hash; the library keeps the bytes, once per capture.
    juce::String error;
    if (! storeCapture (library.getRoot(), *choice.capture, error))
    {
        library.setStatusMessage ("Preset not saved: " + error);
        return false;
    }

    auto* object = new juce::DynamicObject();
    object->setProperty ("source", choice.playCapture ? "Capture" : "Modeled");
    object->setProperty ("name", choice.capture->name);
    object->setProperty ("sha256", choice.capture->sha256);
    object->setProperty ("normaliseLoudness", choice.normaliseLoudness);
    object->setProperty ("inputCalibration", choice.inputCalibration);
    entry = juce::var (object);
    return true;
}

juce::String Sound::applyPresetCapture (const juce::var& entry)
{
    auto choice = getCaptureChoice();
    juce::String problem;

    // A preset without a capture plays the modeled amp; a capture loaded before stays at hand.
    if (! entry.isObject())
    {
        choice.playCapture = false;
        setCaptureChoice (std::move (choice));
        return problem;
    }

    const auto name = entry.getProperty ("name", {}).toString().substring (0, 200);
    const auto sha256 = entry.getProperty ("sha256", {}).toString();
    choice.normaliseLoudness = (bool) entry.getProperty ("normaliseLoudness", true);
    choice.inputCalibration = (bool) entry.getProperty ("inputCalibration", false);
    choice.playCapture = entry.getProperty ("source", {}).toString() == "Capture";

    if (choice.capture == nullptr || choice.capture->sha256 != sha256)
    {
        choice.capture = findStoredCapture (library.getRoot(), sha256, name);

        if (choice.capture == nullptr)
            problem = "The capture \"" + name + "\" is missing; the modeled amp plays";
    }

    setCaptureStatus (problem);
    setCaptureChoice (std::move (choice));
    return problem;
}

} // namespace suvel
