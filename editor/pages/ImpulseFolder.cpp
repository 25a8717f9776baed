/*
 * Lists a folder's audio files in a fixed order and steps through that list, wrapping at both
 * ends, to find the next or previous impulse file.
 */
#include "editor/pages/ImpulseFolder.h"

#include <algorithm>

namespace suvel
{

juce::Array<juce::File> impulseFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> files;

    if (! folder.isDirectory())
        return files;

    // Not recursive and files only: audio files in subfolders are not listed.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (entry.getFile().hasFileExtension ("wav;wave;aif;aiff;aifc;flac"))
            files.add (entry.getFile());

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        // Ignores case first; names equal but for case fall back to a case-sensitive comparison,
        // so the order is total and repeats between calls.
        const int order = a.getFileName().compareIgnoreCase (b.getFileName());
        return order != 0 ? order < 0 : a.getFileName() < b.getFileName();
    });

    return files;
}

juce::File steppedImpulseFile (const juce::File& folder, const juce::String& current, int step)
{
    const auto files = impulseFilesIn (folder);

    if (files.isEmpty())
        return {};

    int at = -1;

    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFileName() == current)
            at = i;

    // An unmatched name gives the first file for step 0 or more, and the last for a negative step.
    if (at < 0)
        return step >= 0 ? files.getFirst() : files.getLast();

    const int n = files.size();
    // The double modulo keeps negative steps in range: at 0 with step -1 and 5 files, (-1 % 5 + 5)
    // % 5 = 4, the last file.
    return files[((at + step) % n + n) % n];
}

} // namespace suvel
