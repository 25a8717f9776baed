/*
 * Keeps each capture in the library as a file named by the hash of its bytes, and finds it again
 * by that hash. Storing keeps a matching copy that is already there, and otherwise creates the
 * Captures folder and writes the bytes through a replacement step. Finding reads the copy back,
 * rebuilds the capture and accepts it only while its recomputed hash still matches.
 */
#include "core/capture/CaptureLibrary.h"

#include "base/files/FileReading.h"
#include "base/files/FileReplacement.h"
#include "core/library/ContentHash.h"
#include "engine/capture/CaptureReader.h"

namespace suvel
{

juce::File storedCaptureFile (const juce::File& libraryRoot, const juce::String& sha256)
{
    return libraryRoot.getChildFile ("Captures").getChildFile (sha256 + ".nam");
}

bool storeCapture (const juce::File& libraryRoot, const LoadedCapture& capture, juce::String& error)
{
    // The hash becomes the file name, so an invalid one stops the store before any path is made.
    if (! isContentHash (capture.sha256))
        return (error = "The capture has no usable hash"), false;

    const auto target = storedCaptureFile (libraryRoot, capture.sha256);

    // A copy that is there already, whole, is kept as it is.
    juce::MemoryBlock existing;
    // Rehashing the existing bytes catches a truncated or altered copy; any read failure or
    // mismatch falls through to a rewrite.
    if (readRegularFile (target, captureLimits::maxFileBytes, existing) == FileRead::ok && sha256Of (existing) == capture.sha256)
        return true;

    // Checked twice: creating the folder can fail, and the path may exist as something other than
    // a folder.
    if (const auto folder = target.getParentDirectory().createDirectory(); folder.failed() || ! target.getParentDirectory().isDirectory())
        return (error = "Cannot make the library's Captures folder"), false;

    const auto outcome = replaceFileContents (target, std::string (static_cast<const char*> (capture.bytes.getData()), capture.bytes.getSize()));

    switch (outcome.step)
    {
        case ReplaceStep::done:        return true;
        case ReplaceStep::openFailed:  error = "Cannot open the library's copy of the capture"; break;
        case ReplaceStep::writeFailed: error = "Cannot write the library's copy of the capture: " + outcome.error; break;
        // Each failed step gets its own reason; only a failed write carries the writer's detail.
        case ReplaceStep::moveFailed:  error = "Cannot replace the library's copy of the capture"; break;
    }

    return false;
}

std::shared_ptr<const LoadedCapture> findStoredCapture (const juce::File& libraryRoot, const juce::String& sha256,
                                                        const juce::String& name)
{
    if (! isContentHash (sha256))
        return {};

    juce::MemoryBlock bytes;
    if (readRegularFile (storedCaptureFile (libraryRoot, sha256), captureLimits::maxFileBytes, bytes) != FileRead::ok)
        return {};

    juce::String status;
    auto capture = LoadedCapture::fromBytes (bytes, name, status);
    // A copy that decodes but hashes differently is rejected, so a preset only plays the capture
    // whose hash it recorded.
    return capture != nullptr && capture->sha256 == sha256 ? capture : nullptr;
}

} // namespace suvel
