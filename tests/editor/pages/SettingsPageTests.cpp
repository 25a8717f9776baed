#include "BuildPaths.h"
#include "EditorFixture.h"

namespace
{
using namespace suvel;

struct SettingsPageTest : public suvel::test::EditorFixture
{
};

TEST_F (SettingsPageTest, SettingsPageReportsTheAudioState)
{
    // Before any preparation the processor reports the latency of the rate it assumes, 48 kHz.
    editor->setPage (EditorPage::Settings);
    EXPECT_EQ (processor->getLatencySamples(), 115);
    EXPECT_NE (caption ("115 samples"), nullptr);
    EXPECT_NE (caption ("S E T T I N G S"), nullptr);
    EXPECT_NE (caption (juce::String ("Orlavi Suvel ") + suvel::buildPaths::projectVersion), nullptr);
    EXPECT_EQ (button ("Advanced"), nullptr);
    ASSERT_NE (button ("100%"), nullptr);
    button ("100%")->onClick();
    EXPECT_EQ (editor->getWidth(), 1600);
    EXPECT_EQ (editor->getHeight(), 900);
}
} // namespace
