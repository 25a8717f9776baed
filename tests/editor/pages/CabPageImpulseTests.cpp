// The Cab page with impulse responses: names in the cards, "Custom IR" in the list, dimmed
// positions, dropped files, and the cabinet's arrows stepping through the IR folder.

#include "EditorFixture.h"
#include "ImpulseFiles.h"
#include "editor/pages/ImpulseFolder.h"

namespace
{
using namespace suvel;
namespace P = ParameterIndex;

// Each test starts on the Cab page at 1600x900. pack is a temporary folder that receives the files
// written by response.
struct CabPageImpulseTest : public suvel::test::EditorFixture
{
    suvel::test::TemporaryFolder pack;

    void SetUp() override
    {
        editor->setSize (1600, 900);
        editor->setPage (EditorPage::Cab);
    }

    // Writes an impulse file with the given name into pack and returns it. Tests pass different
    // seeds to files that must not be the same.
    juce::File response (const juce::String& name, unsigned seed = 1u)
    {
        return suvel::test::writeImpulseFile (pack.getFile(), name, 1, 48000.0, 0.05, seed);
    }

    // Matches each control by its registry entry's id, looked up at index, and returns null when
    // the page shows no such control.
    SuvelControl* control (int index) const
    {
        for (const auto& widget : editor->getPageWidgets())
            if (auto* c = dynamic_cast<SuvelControl*> (widget.get()))
                if (c->getEntry().id == parameterRegistry()[(size_t) index].id)
                    return c;
        return nullptr;
    }

    // Pictures are written only when this folder is non-empty, so runs without it skip them.
    juce::String shot = snapshotFolder();
};

// Before any IR, model item 4 is disabled and Clear IR is greyed. Dropping a file sets the model
// to 3, enables item 4 and dims both positions but not the room. A second file loaded into slot 1
// lists both mic names. Clearing returns to model 0, the one chosen before.
TEST_F (CabPageImpulseTest, LoadedResponsesShowTheirNamesAndDimThePositions)
{
    ASSERT_NE (caption ("PROCEDURAL VOICING\n\nCabinet, microphone and position shape the tone."), nullptr);
    ASSERT_NE (button ("Clear IR"), nullptr);
    EXPECT_FALSE (button ("Clear IR")->isEnabled());
    EXPECT_FALSE (control (P::cabModel)->getChoiceBox().isItemEnabled (4));

    editor->filesDropped ({ response ("Green 57.wav").getFullPathName() }, 100, 100);
    // tick makes the page refresh its captions and controls from the processor after each change.
    editor->tick();
    ASSERT_NE (caption ("Green 57"), nullptr);
    EXPECT_NE (caption ("IR: Green 57"), nullptr);
    EXPECT_EQ (processor->getSound().getParameterValue (P::cabModel), 3.0f);
    EXPECT_TRUE (control (P::cabModel)->getChoiceBox().isItemEnabled (4));
    EXPECT_TRUE (button ("Clear IR")->isEnabled());
    EXPECT_LT (control (P::cabPosition1)->getAlpha(), 1.0f);
    EXPECT_LT (control (P::cabPosition2)->getAlpha(), 1.0f);
    EXPECT_EQ (control (P::cabRoom)->getAlpha(), 1.0f);
    if (shot.isNotEmpty())
        writeSnapshot (editor->createComponentSnapshot (editor->getLocalBounds()), shot, "cab-one-ir");

    ASSERT_TRUE (processor->getSound().loadImpulseResponse (1, response ("Ribbon 121.wav", 2u)));
    editor->tick();
    EXPECT_NE (caption ("Mic 1: Green 57\nMic 2: Ribbon 121"), nullptr);
    EXPECT_NE (caption ("IR: Ribbon 121"), nullptr);
    if (shot.isNotEmpty())
        writeSnapshot (editor->createComponentSnapshot (editor->getLocalBounds()), shot, "cab-two-irs");

    // Another model: the names give way to the captions and the positions count again.
    processor->getSound().setParameterValue (P::cabModel, 0.0f);
    editor->tick();
    EXPECT_EQ (caption ("Green 57"), nullptr);
    EXPECT_EQ (control (P::cabPosition1)->getAlpha(), 1.0f);

    processor->getSound().setParameterValue (P::cabModel, 3.0f);
    editor->tick();
    // onClick is called directly, so the clear happens at once, without a message loop.
    button ("Clear IR")->onClick();
    editor->tick();
    EXPECT_FALSE (processor->getSound().holdsImpulseResponse());
    EXPECT_EQ (processor->getSound().getParameterValue (P::cabModel), 0.0f); // the model chosen before
    EXPECT_NE (caption ("PROCEDURAL VOICING\n\nCabinet, microphone and position shape the tone."), nullptr);
}

TEST_F (CabPageImpulseTest, ArrowsStepThroughTheLastFolderWhileCustomPlays)
{
    // Only files ending in .wav count, so readme.txt is left out and three files remain. Names
    // show without the final .wav only, as in "c cab.aiff".
    const auto b = response ("b cab.wav", 2u);
    response ("A cab.wav", 1u);
    response ("c cab.aiff.wav", 3u);
    pack.getFile().getChildFile ("readme.txt").replaceWithText ("not an IR");

    EXPECT_EQ (impulseFilesIn (pack.getFile()).size(), 3);
    editor->filesDropped ({ b.getFullPathName() }, 10, 10);
    editor->tick();
    EXPECT_EQ (processor->getLibrary().getLastImpulseFolder(), pack.getFile());
    // The folder of the dropped file is also stored in Preferences.json under lastIRFolder.
    EXPECT_TRUE (library.getFile().getChildFile ("Preferences.json").loadFileAsString().contains ("lastIRFolder"));

    // Starting from b, Next gives c, then wraps to A, then b; Previous goes back to A. So the
    // folder is ordered A, b, c regardless of letter case, and wraps at both ends.
    const juce::String expected[] = { "c cab.aiff", "A cab", "b cab", "A cab" };
    const int steps[] = { 1, 1, 1, -1 };

    for (int k = 0; k < 4; ++k)
    {
        buttonNamed (steps[k] > 0 ? "Next Cabinet" : "Previous Cabinet")->onClick();
        editor->tick();
        EXPECT_EQ (processor->getSound().getImpulseResponseName (0), expected[k]) << k;
    }

    // With a model chosen, the arrows cycle the three models again.
    processor->getSound().setParameterValue (P::cabModel, 2.0f);
    buttonNamed ("Next Cabinet")->onClick();
    // Next from model 2 wraps round to 0.
    EXPECT_EQ (processor->getSound().getParameterValue (P::cabModel), 0.0f);
}

TEST_F (CabPageImpulseTest, DropsOnlyOnTheCabPage)
{
    // The editor accepts a dropped file while the Cab page shows and refuses the same file on the
    // Amp page.
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ "x.wav" }));
    editor->setPage (EditorPage::Amp);
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ "x.wav" }));
}

} // namespace
