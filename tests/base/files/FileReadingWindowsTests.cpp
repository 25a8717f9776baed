// Windows' devices and pipes have names of their own, which reach them from any folder or through
// the device paths "\\?\..." ("\\.\..." too, which a juce::File cannot hold: it drops the "."):
// none of them is ever read as a file, nor opened to find out what it is.

#include "base/files/FileReading.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "Wine.h"

#if JUCE_WINDOWS

#include <vector>

TEST (RegularFileReadingOnWindows, RefusesDevicesAndPipesByTheirNamesWithoutOpeningThem)
{
    suvel::test::TemporaryFolder folder;
    const suvel::test::NamedPipeServer pipe;
    ASSERT_TRUE (pipe.made()) << suvel::test::lastErrorText();

    struct Case { const char* what; juce::File file; };
    std::vector<Case> cases {
        { "NUL in a folder", folder.getFile().getChildFile ("NUL") },
        { "the console in a folder (reading it waits for a key)", folder.getFile().getChildFile ("CON") },
        { "a serial port in a folder", folder.getFile().getChildFile ("COM1") },
        { "the NUL device by its device path", juce::File ("\\\\?\\NUL") },
        { "a named pipe", pipe.file() },
        { "a volume", juce::File ("\\\\?\\C:") },
        { "a whole disk", juce::File ("\\\\?\\PhysicalDrive0") },
    };

    // Wine shows the build machine's own files on drive Z:, its endless devices among them.
    if (suvel::test::runningUnderWine())
    {
        cases.push_back ({ "/dev/zero through Wine's drive Z:", juce::File ("Z:\\dev\\zero") });
        cases.push_back ({ "/dev/urandom through Wine's drive Z:", juce::File ("Z:\\dev\\urandom") });
    }

    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes ("left over", 9);
        EXPECT_EQ (suvel::readRegularFile (c.file, 1024, bytes), suvel::FileRead::notRegular) << c.what;
        EXPECT_TRUE (bytes.isEmpty()) << c.what;
    }

    EXPECT_FALSE (pipe.clientCame());
}

#endif
