/*
 * Checks that building and showing the editor never writes back the values the processor already
 * keeps, while a real user choice still does. The fixture sets parameters, the tuner reference and
 * the tuner's shared indices to values no control would pick on its own. The first test then
 * snapshots the parameter array and opens every page, every advanced panel, the tuner, the update
 * panel and a second editor. After each step it pumps the message loop, so any deferred write
 * lands before expectUnchanged compares.
 */
#include "OpenEditor.h"
#include "TestSupport.h"

#include "core/parameters/ParameterRegistry.h"
#include "editor/SuvelEditor.h"

#include <array>

namespace
{
using namespace suvel;

/** An editor over a processor whose kept values all differ from what a control would pick by itself. */
struct StoredValuesTest : public suvel::test::ProcessorFixture
{
    StoredValuesTest()
    {
        // Each pair is a registry id and a raw stored value. indexOfParameter turns the id into
        // the index that setParameterValue takes, and the oversampling of 3 is the value the
        // Output page check at the end of the first test expects to survive.
        const std::pair<const char*, float> values[] = {
            { "visual.ampVariant", 2.0f }, { "cab.model", 2.0f }, { "cab.mic1", 1.0f }, { "cab.mic2", 0.0f },
            { "tempo.source", 1.0f }, { "engine.quality", 1.0f }, { "engine.oversampling", 3.0f }, // High with 8x
            { "tempo.bpm", 97.3f }, { "input.mode", 1.0f }, { "reverb.type", 2.0f }, { "output.dither", 1.0f },
            { "amp.channel", 1.0f }, { "output.routing", 1.0f }, { "cab.roomSize", 2.0f }, { "amp.gain", 7.7f },
        };
        for (const auto& [id, value] : values)
            processor->getSound().setParameterValue (indexOfParameter (id), value);
        // setTunerReference reports whether the value was taken. A failed set here would make the
        // 436 check in every expectUnchanged call fail too.
        EXPECT_TRUE (processor->getLibrary().setTunerReference (436));
        // The tuner indices live in the audio path's shared controls rather than among the
        // parameters, so expectUnchanged checks them separately through load().
        processor->getAudioPath().getSharedControls().tunerTuningIndex = 3;
        processor->getAudioPath().getSharedControls().tunerStringIndex = 2;
    }

    // Compares each parameter exactly, not within a tolerance, because an untouched value must
    // come back unchanged. `after` names the step, so a failure shows which page or panel wrote.
    void expectUnchanged (const std::array<float, suvel::numParameters>& before, const juce::String& after) const
    {
        const auto now = processor->getSound().getParameterValues();
        for (int i = 0; i < suvel::numParameters; ++i)
            EXPECT_EQ (now[(size_t) i], before[(size_t) i]) << parameterRegistry()[(size_t) i].id << " after " << after;
        EXPECT_EQ (processor->getLibrary().getTunerReference(), 436) << after;
        EXPECT_EQ (processor->getAudioPath().getSharedControls().tunerTuningIndex.load(), 3) << after;
        EXPECT_EQ (processor->getAudioPath().getSharedControls().tunerStringIndex.load(), 2) << after;
    }

    // Runs queued messages for 30 ms, so callbacks that a newly built widget posts to the message
    // thread run before the following check.
    static void runMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    // Finds the page's Advanced toggle by its caption. It returns null on pages that have none,
    // and the caller then skips the panel step.
    juce::Button* advancedButton (SuvelEditor& editor) const
    {
        for (const auto& widget : editor.getPageWidgets())
            if (auto* button = dynamic_cast<juce::Button*> (widget.get()); button != nullptr && button->getButtonText() == "Advanced")
                return button;
        return nullptr;
    }
};

// A choice list of a processor-kept value once wrote its first selection back shortly after it was
// built, and for the quality that write also reset the oversampling: 8x fell to 2x on the Output page.
TEST_F (StoredValuesTest, ShowingAnyPageOrPanelKeepsEveryStoredValue)
{
    const auto before = processor->getSound().getParameterValues();
    auto editor = suvel::test::openEditor (*processor);
    runMessages();
    expectUnchanged (before, "opening the editor");

    for (int page = 0; page < EditorPage::count; ++page)
    {
        editor->setPage (page);
        runMessages();
        // Three ticks let the editor's timer-driven widget syncing run as it would between frames,
        // since a write could also come from there.
        for (int tick = 0; tick < 3; ++tick)
            editor->tick();
        expectUnchanged (before, "page " + juce::String (page));

        if (auto* advanced = advancedButton (*editor))
        {
            advanced->onClick();
            runMessages();
            expectUnchanged (before, "the advanced panel of page " + juce::String (page));
        }
    }

    editor->setPage (EditorPage::Output);
    runMessages();
    EXPECT_EQ (processor->getSound().getParameterValue (ParameterIndex::engineOversampling), 3.0f) << "8x survives the Output page";

    editor->toggleTuner();
    runMessages();
    expectUnchanged (before, "the tuner");
    editor->openUpdatePanel();
    runMessages();
    expectUnchanged (before, "the update panel");

    // A second editor, as a host makes when its window is opened again, shows the same values.
    editor.reset();
    // reset destroys the first editor before the second is built, so only the new editor's widgets
    // can write.
    editor = suvel::test::openEditor (*processor);
    editor->setPage (EditorPage::Settings);
    runMessages();
    expectUnchanged (before, "a second editor's Settings page");
}

TEST_F (StoredValuesTest, ChoosingAValueStillWritesIt)
{
    auto editor = suvel::test::openEditor (*processor);
    editor->setPage (EditorPage::Settings);

    juce::ComboBox* quality = nullptr;
    for (const auto& widget : editor->getPageWidgets())
        if (auto* control = dynamic_cast<SuvelControl*> (widget.get()); control != nullptr && control->getEntry().id == "engine.quality")
            quality = &control->getChoiceBox();
    ASSERT_NE (quality, nullptr);
    // Choice ids are the stored index plus one: the stored quality 1.0 shows as id 2.
    EXPECT_EQ (quality->getSelectedId(), 2) << "shows High";

    // sendNotificationSync makes the write happen inside this call, so the checks below need no
    // message loop. Id 3 stores 2.0.
    quality->setSelectedId (3, juce::sendNotificationSync); // Ultra
    EXPECT_EQ (processor->getSound().getParameterValue (ParameterIndex::engineQuality), 2.0f);
    EXPECT_EQ (processor->getSound().getParameterValue (ParameterIndex::engineOversampling), 2.0f) << "a chosen quality sets its oversampling";
}
} // namespace
