#pragma once

#include "PrivateMounts.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

/** A small disk on Linux: a tmpfs mounted on a new folder in the scratch folder, in a mount
    namespace of the test's own. */
namespace suvel::test::smalldisk
{

inline MountAttempt make (const juce::File& scratch, juce::int64 bytes, juce::File& disk)
{
    disk = scratch.getChildFile ("disk");

    if (! disk.createDirectory().wasOk())
        return MountAttempt::failure ("cannot make " + disk.getFullPathName());

    auto attempt = mountTmpfs (disk, bytes);

    if (attempt.refused)
        attempt.problem = "These tests mount a small tmpfs in a private mount namespace, which this system refuses ("
                          + attempt.problem + ").";

    return attempt;
}

inline void release (const juce::File& disk)
{
    ::umount2 (disk.getFullPathName().toRawUTF8(), MNT_DETACH);
}

/** Whole pages are freed: the disk holds nothing smaller. */
inline void fillLeaving (const juce::File& disk, const juce::File& filler, juce::int64 freeBytes)
{
    const int descriptor = ::open (filler.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE (descriptor, 0);

    const std::vector<char> block (65536, 'f');
    while (::write (descriptor, block.data(), block.size()) > 0)
    {
    }

    struct stat info {};
    ASSERT_EQ (::fstat (descriptor, &info), 0);
    ASSERT_EQ (::ftruncate (descriptor, info.st_size - (off_t) freeBytes), 0);
    ::close (descriptor);

    struct statvfs space {};
    ASSERT_EQ (::statvfs (disk.getFullPathName().toRawUTF8(), &space), 0);
    ASSERT_EQ ((juce::int64) space.f_bavail * (juce::int64) space.f_frsize, freeBytes);
}

inline juce::String noSpaceText()
{
    return std::strerror (ENOSPC);
}

} // namespace suvel::test::smalldisk
