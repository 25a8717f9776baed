#pragma once

#include "TestFolders.h"

#include "plugin/SuvelProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace suvel::test
{

/** A fresh folder under the system's temporary folder, deleted with its contents at the end. */
class TemporaryFolder
{
public:
    TemporaryFolder() : folder (makeUniqueFolder ("suvel-test-")) {}

    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File& getFile() const { return folder; }

private:
    juce::File folder;
};

/** A processor on its own library folder that never checks for updates by itself; given a
    preset list, it lists that in place of the factory presets. */
inline std::unique_ptr<SuvelProcessor> makeProcessor (const juce::File& libraryFolder, const juce::var& presets = {})
{
    return std::make_unique<SuvelProcessor> (libraryFolder, false, presets);
}

/** A processor with a private, empty library folder. */
struct ProcessorFixture : public ::testing::Test
{
    TemporaryFolder library;
    std::unique_ptr<SuvelProcessor> processor = makeProcessor (library.getFile());
};

} // namespace suvel::test
