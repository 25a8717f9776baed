#pragma once

#include "PrivateMounts.h"

#include <juce_core/juce_core.h>

#if JUCE_WINDOWS
 #include "SmallDiskWindows.h"
#else
 #include "SmallDiskPosix.h"
#endif

namespace suvel::test
{

/** A small disk of a test's own, to fill up: made by the system's own means (smalldisk::make). */
class SmallDisk
{
public:
    SmallDisk (const juce::File& scratch, juce::int64 bytes) { attempt = smalldisk::make (scratch, bytes, disk); }

    ~SmallDisk()
    {
        if (attempt.worked())
            smalldisk::release (disk);
    }

    /** What became of making it. */
    MountAttempt attempt;

    /** A folder on it. */
    const juce::File& folder() const { return disk; }

    /** Fills the disk up, then frees bytes until exactly `freeBytes` are left. */
    void fillLeaving (juce::int64 freeBytes) const { smalldisk::fillLeaving (disk, filler(), freeBytes); }

    /** Frees what fillLeaving took. */
    bool empty() const { return filler().deleteFile(); }

    /** The system's text for a full disk. */
    static juce::String noSpaceText() { return smalldisk::noSpaceText(); }

private:
    juce::File filler() const { return disk.getChildFile ("filler"); }

    juce::File disk;
    JUCE_DECLARE_NON_COPYABLE (SmallDisk)
};

} // namespace suvel::test
