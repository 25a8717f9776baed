/*
 * Stores impulse-response bytes in the library's "IRs" folder and reads them back, under the name
 * "<hash>.<extension>". storeImpulseCopy checks that the bytes hash to the reference's hash and
 * makes the folder. It keeps an existing copy that already holds those bytes, and otherwise writes
 * through replaceFileContents. readImpulseCopy returns bytes only when the file is regular, within
 * the size cap, and hashes to the name it was found under.
 */
#include "core/library/ImpulseCopies.h"

#include "base/files/FileReading.h"
#include "base/files/FileReplacement.h"
#include "core/library/ContentHash.h"

#include <juce_cryptography/juce_cryptography.h>

namespace suvel
{

namespace
{
    // 64 << 20 is 67,108,864 bytes.
    constexpr juce::int64 maxCopyBytes = juce::int64 (64) << 20; // as the reader takes


    juce::String extensionOf (const juce::String& fileName)
    {
        // "Room.WAV" gives "wav". A name with no extension, one longer than 8 characters, or one
        // holding a character such as '-' gives "ir".
        const auto extension = juce::File::createFileWithoutCheckingPath (fileName).getFileExtension().toLowerCase().substring (1);
        return extension.isNotEmpty() && extension.length() <= 8 && extension.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789")
                   ? extension
                   : juce::String ("ir");
    }

    bool holdsBytes (const juce::File& file, const juce::String& hash)
    {
        juce::MemoryBlock bytes;
        // Any read outcome other than ok counts as not holding the bytes, so such a file gets
        // overwritten.
        return readRegularFile (file, maxCopyBytes, bytes) == FileRead::ok && juce::SHA256 (bytes).toHexString() == hash;
    }
}

juce::File impulseCopyFile (const juce::File& libraryRoot, const ImpulseReference& reference)
{
    // The default File returned here is what callers compare against juce::File().
    if (! isContentHash (reference.hash))
        return {};

    return libraryRoot.getChildFile ("IRs").getChildFile (reference.hash + "." + extensionOf (reference.fileName));
}

bool storeImpulseCopy (const juce::File& libraryRoot, const ImpulseReference& reference, const juce::MemoryBlock& bytes,
                       juce::String& error)
{
    const auto target = impulseCopyFile (libraryRoot, reference);
    const auto folder = target.getParentDirectory();

    // Checking the hash first keeps every stored copy's name equal to its content's SHA-256.
    if (target == juce::File() || juce::SHA256 (bytes).toHexString() != reference.hash)
    {
        error = "IR copy not saved: " + reference.fileName;
        return false;
    }

    // Something other than a directory already sits where "IRs" must be.
    if (folder.existsAsFile() || (folder.exists() && ! folder.isDirectory()))
    {
        error = "The Suvel IRs folder is a file: " + folder.getFullPathName();
        return false;
    }

    if (const auto made = folder.createDirectory(); made.failed())
    {
        error = "The Suvel IRs folder cannot be made: " + made.getErrorMessage();
        return false;
    }

    // The copy named by these bytes' hash is already these bytes: kept as it is.
    if (target.existsAsFile() && holdsBytes (target, reference.hash))
        return true;

    // This check comes after the one above, so a directory in the copy's place is refused rather
    // than written over.
    if (target.isDirectory())
    {
        error = "IR copy not saved: a folder is where it must be: " + target.getFullPathName();
        return false;
    }

    const auto outcome = replaceFileContents (target, std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));

    if (outcome.step != ReplaceStep::done)
    {
        error = "IR copy not saved: " + reference.fileName + ": " + outcome.error;
        return false;
    }

    return true;
}

bool readImpulseCopy (const juce::File& libraryRoot, const ImpulseReference& reference, juce::MemoryBlock& bytes)
{
    const auto file = impulseCopyFile (libraryRoot, reference);
    // Read into a local block, so the caller's bytes stay untouched on any failure.
    juce::MemoryBlock read;

    if (file == juce::File() || readRegularFile (file, maxCopyBytes, read) != FileRead::ok
        || juce::SHA256 (read).toHexString() != reference.hash)
        return false;

    bytes = std::move (read);
    return true;
}

} // namespace suvel
