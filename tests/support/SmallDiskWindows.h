#pragma once

#include "PrivateMounts.h"
#include "base/files/SystemFileCalls.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <vector>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

/** A small disk on Windows: a folder on a disk lent to the test run. Windows lets only
    administrators make a disk, so tools/run-windows-tests.sh mounts a tmpfs for Wine where the
    system allows, and names a folder on it in SUVEL_SMALL_DISK. */
namespace suvel::test::smalldisk
{

inline MountAttempt make (const juce::File&, juce::int64 bytes, juce::File& disk)
{
    const auto lent = juce::SystemStats::getEnvironmentVariable ("SUVEL_SMALL_DISK", {});

    if (lent.isEmpty())
        return MountAttempt::refusal ("These tests fill a small disk, which Windows lets only administrators make, and Wine "
                                      "has none: tools/run-windows-tests.sh lends it a tmpfs where the system lets it mount one.");

    disk = juce::File (lent).getChildFile ("disk-" + juce::Uuid().toString());
    ULARGE_INTEGER available {}, total {};

    if (! disk.createDirectory().wasOk())
        return MountAttempt::failure ("cannot make " + disk.getFullPathName());

    if (! GetDiskFreeSpaceExW (disk.getFullPathName().toWideCharPointer(), &available, &total, nullptr)
        || (juce::int64) total.QuadPart > bytes)
        return MountAttempt::failure (lent + " is not on a disk of at most " + juce::String (bytes) + " bytes");

    return MountAttempt::ok();
}

/** What the test put there goes; the disk stays for the rest of the run. */
inline void release (const juce::File& disk)
{
    disk.deleteRecursively();
}

inline void fillLeaving (const juce::File& disk, const juce::File& filler, juce::int64 freeBytes)
{
    const auto out = CreateFileW (filler.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE (out, INVALID_HANDLE_VALUE);

    const std::vector<char> block (65536, 'f');
    DWORD written = 0;
    while (WriteFile (out, block.data(), (DWORD) block.size(), &written, nullptr) && written > 0)
    {
    }

    LARGE_INTEGER size {}, end {};
    const auto filled = GetFileSizeEx (out, &size);
    end.QuadPart = size.QuadPart - freeBytes;
    const auto truncated = filled && SetFilePointerEx (out, end, nullptr, FILE_BEGIN) && SetEndOfFile (out);
    CloseHandle (out);
    ASSERT_TRUE (truncated);

    ULARGE_INTEGER available {};
    ASSERT_TRUE (GetDiskFreeSpaceExW (disk.getFullPathName().toWideCharPointer(), &available, nullptr, nullptr));
    ASSERT_EQ ((juce::int64) available.QuadPart, freeBytes);
}

inline juce::String noSpaceText()
{
    return systemfiles::systemErrorText (ERROR_DISK_FULL);
}

} // namespace suvel::test::smalldisk
