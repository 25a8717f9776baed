// What the six sound pages place, and what their own widgets do.

#include "EditorFixture.h"

#include <map>

namespace
{
using namespace suvel;

// Each setPage call rebuilds the editor, so controls() and the page widgets reflect only the
// current page.
struct SoundPagesTest : public suvel::test::EditorFixture
{
};

using Placement = std::pair<juce::String, juce::Rectangle<int>>;

// The four footer controls that every page carries first.
const std::vector<Placement> footerControls = {
    { "global.bypass", { 392, 833, 82, 48 } },
    { "input.mode", { 107, 833, 218, 48 } },
    { "tempo.bpm", { 646, 833, 130, 48 } },
    { "tempo.source", { 792, 833, 132, 48 } },
};

// Puts the four footer placements ahead of a page's own, because the test compares whole ordered
// lists.
std::vector<Placement> withFooter (std::vector<Placement> page)
{
    auto all = footerControls;
    all.insert (all.end(), page.begin(), page.end());
    return all;
}

// Places ids left to right at a fixed step: with x0 40 and dx 162, the five Amp knobs start at 40,
// 202, 364, 526 and 688, all at one y and one size.
std::vector<Placement> row (std::initializer_list<const char*> ids, int x0, int dx, int y, int w, int h)
{
    std::vector<Placement> placements;
    int x = x0;
    for (const char* id : ids)
    {
        placements.emplace_back (id, juce::Rectangle<int> (x, y, w, h));
        x += dx;
    }
    return placements;
}

// Appends b to a copy of a, keeping the order of both.
std::vector<Placement> concat (std::vector<Placement> a, const std::vector<Placement>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

TEST_F (SoundPagesTest, EachSoundPageBuildsItsControls)
{
    std::map<int, std::vector<Placement>> expected;
    // input.mode is expected twice on Input, once in the footer and once on the page at its own
    // bounds.
    expected[EditorPage::Input] = withFooter ({
        { "input.trim", { 35, 600, 175, 194 } }, { "gate.enabled", { 230, 599, 180, 70 } },
        { "gate.threshold", { 244, 665, 150, 135 } }, { "input.impedance", { 460, 610, 180, 180 } },
        { "input.mode", { 685, 633, 222, 115 } }, { "input.lowcut", { 965, 610, 164, 180 } },
        { "input.phase", { 1160, 605, 160, 85 } }, { "input.mono", { 1160, 700, 160, 85 } } });
    expected[EditorPage::Amp] = withFooter (concat (row ({ "amp.gain", "amp.bass", "amp.middle", "amp.treble", "amp.presence" }, 40, 162, 618, 140, 180), {
        { "amp.master", { 850, 606, 156, 192 } }, { "amp.channel", { 1036, 618, 190, 90 } },
        { "amp.blend", { 1245, 618, 140, 180 } }, { "amp.level", { 1430, 618, 140, 180 } },
        { "amp.enabled", { 1078, 720, 100, 65 } } }));
    expected[EditorPage::Cab] = withFooter (concat ({
        { "cab.model", { 80, 190, 208, 82 } }, { "cab.mic1", { 1334, 190, 208, 82 } }, { "cab.mic2", { 1334, 367, 208, 82 } } },
        row ({ "cab.position1", "cab.position2", "cab.room", "cab.roomSize", "cab.lowcut", "cab.highcut", "cab.level", "cab.mix" }, 35, 194, 609, 168, 184)));
    // chorus.mix also appears twice on Effects: as a pedal knob at x 586 and as the third knob of
    // the lower row at x 820.
    expected[EditorPage::Effects] = withFooter (concat ({
        { "gate.threshold", { 264, 235, 120, 135 } }, { "gate.enabled", { 260, 480, 128, 55 } },
        { "chorus.mix", { 586, 235, 120, 135 } }, { "chorus.enabled", { 582, 480, 128, 55 } },
        { "delay.mix", { 908, 235, 120, 135 } }, { "delay.enabled", { 904, 480, 128, 55 } },
        { "reverb.mix", { 1230, 235, 120, 135 } }, { "reverb.enabled", { 1226, 480, 128, 55 } } },
        row ({ "chorus.rate", "chorus.depth", "chorus.mix", "chorus.lowcut", "chorus.highcut" }, 330, 245, 610, 185, 185)));
    expected[EditorPage::Modulation] = withFooter ({
        { "chorus.mix", { 70, 195, 184, 184 } }, { "chorus.enabled", { 112, 355, 125, 81 } },
        { "mod.tremRate", { 32, 560, 150, 184 } }, { "mod.tremDepth", { 185, 560, 150, 184 } },
        { "mod.width", { 1345, 190, 190, 185 } }, { "mod.motion", { 1280, 420, 142, 170 } },
        { "mod.shimmer", { 1430, 420, 142, 170 } }, { "mod.blend", { 1360, 620, 160, 174 } } });
    expected[EditorPage::Output] = withFooter (concat (concat ({ { "output.level", { 692, 236, 220, 244 } } },
        row ({ "output.width", "output.mix", "output.mono", "output.phase", "output.limiter", "output.ceiling" }, 35, 216, 575, 175, 146)), {
        { "output.routing", { 185, 733, 260, 80 } }, { "engine.quality", { 745, 733, 270, 80 } },
        { "output.dither", { 1280, 733, 270, 80 } } }));

    // std::map visits the pages in ascending order, each one freshly set.
    for (const auto& [page, placements] : expected)
    {
        editor->setPage (page);
        // Vector equality checks ids, bounds and order together.
        EXPECT_EQ (controls(), placements) << "page " << page;
        ASSERT_NE (button ("Advanced"), nullptr) << "page " << page;
        EXPECT_EQ (button ("Advanced")->getBounds(), juce::Rectangle<int> (378, 25, 44, 44));
        // The Advanced button must be the last widget that each sound page adds.
        EXPECT_EQ (editor->getPageWidgets().back().get(), button ("Advanced")) << "Advanced comes last";
    }
}

TEST_F (SoundPagesTest, CabCyclersStepThroughTheFirstThreeChoices)
{
    editor->setPage (EditorPage::Cab);
    const int mic1 = ParameterIndex::cabMic1;
    // Starting from choice 0 forces the previous step to wrap around.
    processor->getSound().setParameterValue (mic1, 0.0f);
    juce::TextButton* previousMic = nullptr;
    for (const auto& widget : editor->getPageWidgets())
        if (widget->getName() == "Previous Mic 1")
            previousMic = dynamic_cast<juce::TextButton*> (widget.get());
    ASSERT_NE (previousMic, nullptr);
    EXPECT_EQ (previousMic->getTooltip(), "Previous Mic 1");
    previousMic->onClick();
    // Stepping back from 0 lands on 2, the last of the first three choices.
    EXPECT_EQ (processor->getSound().getParameterValue (mic1), 2.0f);
}

TEST_F (SoundPagesTest, EffectsSelectorRebuildsWithTheChosenSection)
{
    editor->setPage (EditorPage::Effects);
    juce::ComboBox* selector = nullptr;
    for (const auto& widget : editor->getPageWidgets())
        if (widget->getName() == "FX parameter section")
            selector = dynamic_cast<juce::ComboBox*> (widget.get());
    ASSERT_NE (selector, nullptr);
    // Section 2 is shown on entry, with the CHORUS pedal toggled on.
    EXPECT_EQ (selector->getSelectedId(), 2);
    EXPECT_TRUE (button ("CHORUS")->getToggleState());

    // A synchronous notification runs the change handler at once; runMessages then lets the page
    // finish rebuilding.
    selector->setSelectedId (3, juce::sendNotificationSync);
    runMessages();
    EXPECT_TRUE (button ("DELAY")->getToggleState());
    EXPECT_FALSE (button ("CHORUS")->getToggleState());
    EXPECT_NE (caption ("Rhythmic echoes\nthat follow your playing."), nullptr);
    const auto placed = controls();
    // The rebuilt lower row ends with delay.highcut at 330 + 4 × 245 = 1310, the fifth slot of the
    // same row used for chorus.
    EXPECT_EQ (placed.back(), Placement ("delay.highcut", { 1310, 610, 185, 185 }));
}

TEST_F (SoundPagesTest, LevelMetersLightOneSegmentPerThreeDecibels)
{
    // A fixed editor size makes the pixel positions below line up.
    editor->setSize (1600, 900);
    editor->setPage (EditorPage::Input);
    processor->getAudioPath().getSharedControls().inputPeak[0] = 1.0f;   // 0 dB: all twenty segments
    processor->getAudioPath().getSharedControls().inputPeak[1] = 0.0f;   // silence: none
    // The peaks are only written to the shared controls; the snapshot paints the meters from them.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());

    // Top probe: 7 pixels into the meter starting at x, at y 740 − 95 + 2 = 647.
    const auto top = [] (int x) { return juce::Point<int> (x + 7, 740 - 95 + 2); };    // segment 19
    // Bottom probe in the same column, at y 742.
    const auto bottom = [] (int x) { return juce::Point<int> (x + 7, 740 + 2); };       // segment 0
    // The meter at 1410 shows full-scale channel 0, so both probes must show the expected lit
    // colours.
    EXPECT_EQ (image.getPixelAt (top (1410).x, top (1410).y), juce::Colour (0xffb54a2a));
    EXPECT_EQ (image.getPixelAt (bottom (1410).x, bottom (1410).y), juce::Colour (0xff728346));
    // The meter at 1468 shows silent channel 1, so neither probe may show a lit colour.
    EXPECT_NE (image.getPixelAt (top (1468).x, top (1468).y), juce::Colour (0xffb54a2a));
    EXPECT_NE (image.getPixelAt (bottom (1468).x, bottom (1468).y), juce::Colour (0xff728346));
}
} // namespace
