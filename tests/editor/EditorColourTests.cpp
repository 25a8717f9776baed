#include "OpenEditor.h"
#include "EditorPaletteCheck.h"
#include "TestSupport.h"

#include "editor/SuvelEditor.h"
#include "editor/update/UpdatePanel.h"
#include "editor/widgets/TunerPanel.h"

namespace
{
using namespace suvel;
using suvel::test::expectProgramColours;
using suvel::test::isProgramColour;

TEST (EditorColoursTest, TheLookLeavesNoFrameworkColour)
{
    SuvelLook look;
    juce::Component probe;
    probe.setLookAndFeel (&look);
    expectProgramColours (probe, "the look");
    probe.setLookAndFeel (nullptr);

    // The framework draws some parts from the colour scheme directly, not from colour ids.
    const auto scheme = SuvelLook::paperColourScheme();
    for (int i = 0; i < juce::LookAndFeel_V4::ColourScheme::numColours; ++i)
        EXPECT_TRUE (isProgramColour (scheme.getUIColour ((juce::LookAndFeel_V4::ColourScheme::UIColour) i))) << i;

    EXPECT_EQ (look.findColour (juce::AlertWindow::backgroundColourId), Palette::surface);
    EXPECT_EQ (look.findColour (juce::AlertWindow::textColourId), Palette::ink);
    EXPECT_EQ (look.findColour (juce::Slider::backgroundColourId), Palette::border) << "a linear slider's track shows";
}

struct EditorColoursPagesTest : public suvel::test::ProcessorFixture
{
    std::unique_ptr<SuvelEditor> editor = suvel::test::openEditor (*processor);
};

// Every widget of every page and panel, the tuner's reference slider among them, which was made
// before it had a parent and kept the framework's dark text box.
TEST_F (EditorColoursPagesTest, EveryWidgetOfEveryPageAndPanelDrawsInProgramColours)
{
    for (int page = 0; page < EditorPage::count; ++page)
    {
        editor->setPage (page);
        expectProgramColours (*editor, "page " + juce::String (page));
    }

    editor->setPage (EditorPage::Cab);
    editor->toggleTuner();
    expectProgramColours (*editor->getTunerPanel(), "tuner");
    editor->openUpdatePanel();
    expectProgramColours (*editor->getUpdatePanel(), "update panel");
}

} // namespace
