/*
 * Turns a CaptureStateRecord into the "Capture" child of the state tree and back. Writing always
 * stores the source and the two switches, and adds the name, hash and compressed, base64-encoded
 * bytes only when there are bytes. The encoded text is kept only if it fits
 * maxCarriedCaptureBytes. Reading starts from a default record, so a missing child or one without
 * data gives true with defaults. Damaged, oversized or empty data gives false with one shared
 * message.
 */
#include "core/sound/CaptureState.h"

#include "engine/capture/CaptureReader.h"

namespace suvel
{

juce::ValueTree makeCaptureState (const CaptureStateRecord& record)
{
    juce::ValueTree capture ("Capture");
    capture.setProperty ("source", record.playCapture ? "Capture" : "Modeled", nullptr);
    capture.setProperty ("normaliseLoudness", record.normaliseLoudness, nullptr);
    capture.setProperty ("inputCalibration", record.inputCalibration, nullptr);

    // Without bytes the name and hash are left out as well, so the child only says which amp
    // source plays.
    if (record.bytes.isEmpty())
        return capture;

    capture.setProperty ("name", record.name, nullptr);
    capture.setProperty ("sha256", record.sha256, nullptr);

    juce::MemoryOutputStream compressed;
    {
        // The compressor is scoped so that it flushes its last output into compressed before the
        // block is encoded below.
        juce::GZIPCompressorOutputStream zip (compressed, 9);
        zip.write (record.bytes.getData(), record.bytes.getSize());
    }

    const auto text = compressed.getMemoryBlock().toBase64Encoding();
    // When the data is too large it is dropped, but name and sha256 stay, so a restore can still
    // look the capture up by hash.
    if (text.length() <= maxCarriedCaptureBytes)
        capture.setProperty ("data", text, nullptr);

    return capture;
}

bool readCaptureState (const juce::ValueTree& capture, CaptureStateRecord& record, juce::String& error)
{
    // Reset first so a failed or partial read never leaves values from an earlier record.
    record = {};

    if (! capture.isValid())
        return true;

    record.playCapture = capture.getProperty ("source").toString() == "Capture";
    record.normaliseLoudness = (bool) capture.getProperty ("normaliseLoudness", true);
    record.inputCalibration = (bool) capture.getProperty ("inputCalibration", false);
    record.name = capture.getProperty ("name").toString().substring (0, 200);
    record.sha256 = capture.getProperty ("sha256").toString().substring (0, 64);

    const auto text = capture.getProperty ("data").toString();
    if (text.isEmpty())
        return true;

    juce::MemoryBlock compressed;
    // The length is checked before decoding, so oversized text is refused without being decoded.
    if (text.length() > maxCarriedCaptureBytes || ! compressed.fromBase64Encoding (text))
        return (error = "Corrupt capture in the project state"), false;

    // Read no further than a capture may be long, whatever the stream claims.
    juce::MemoryInputStream source (compressed, false);
    juce::GZIPDecompressorInputStream unzip (source);
    juce::MemoryOutputStream bytes;
    char chunk[16384];

    for (;;)
    {
        const int got = unzip.read (chunk, (int) sizeof chunk);
        if (got <= 0)
            break;

        bytes.write (chunk, (size_t) got);
        // Checked after each chunk, so at most one chunk past the limit is held however far the
        // stream would expand.
        if ((juce::int64) bytes.getDataSize() > captureLimits::maxFileBytes)
            return (error = "Corrupt capture in the project state"), false;
    }

    // A stream that decompresses to nothing counts as corrupt rather than as no capture.
    if (bytes.getDataSize() == 0)
        return (error = "Corrupt capture in the project state"), false;

    record.bytes = bytes.getMemoryBlock();
    return true;
}

} // namespace suvel
