#include "TestSupport.h"

#include "editor/look/SuvelLook.h"
#include "editor/pages/PageCanvas.h"

namespace
{
using namespace suvel;

struct PageCanvasTest : public suvel::test::ProcessorFixture
{
    juce::Component content;
    std::vector<std::unique_ptr<juce::Component>> widgets;

    PageCanvas canvasFor (int page) { return PageCanvas (*processor, content, widgets, page); }

    static juce::String chromeOf (const juce::Component* c)
    {
        return c->getProperties().getWithDefault ("chrome", juce::String()).toString();
    }
};

const juce::String heart = juce::String::charToString ((juce::juce_wchar) 0x2661);

TEST_F (PageCanvasTest, ButtonChromeFollowsTextPositionAndPage)
{
    struct Row { int page; juce::String text; juce::Rectangle<int> bounds; const char* chrome; };
    const Row rows[] = {
        { 6, "Presets", { 18, 120, 192, 43 }, "sidebar" },
        { 8, "Mix", { 18, 538, 192, 25 }, "sidebar" },
        { 1, "Presets", { 18, 120, 192, 43 }, "" },
        { 1, "Tuner", { 1017, 834, 102, 44 }, "footer" },
        { 6, "Anything", { 18, 830, 100, 40 }, "footer" },
        { 1, "AMP", { 1045, 22, 68, 44 }, "nav" },
        { 1, "Save", { 1000, 22, 49, 38 }, "" },
        { 1, "<", { 433, 27, 32, 38 }, "nav" },
        { 1, heart, { 473, 27, 35, 38 }, "nav" },
        { 3, "GATE", { 198, 365, 240, 45 }, "pedal" },
        { 2, "GATE", { 198, 365, 240, 45 }, "" },
    };
    for (const auto& row : rows)
    {
        auto canvas = canvasFor (row.page);
        auto* button = canvas.addPageButton (row.text, row.bounds, {}, false);
        EXPECT_EQ (chromeOf (button), row.chrome) << row.text << " on page " << row.page;
        EXPECT_EQ (button->getBounds(), row.bounds);
        EXPECT_EQ (button->getParentComponent(), &content);
    }
    EXPECT_EQ (widgets.size(), std::size (rows));
}

TEST_F (PageCanvasTest, NamesAndTooltipsOfSpecialButtons)
{
    auto canvas = canvasFor (1);
    auto* previous = canvas.addPageButton ("<", { 433, 27, 32, 38 }, {}, false);
    EXPECT_EQ (previous->getName(), "Previous preset");
    EXPECT_EQ (previous->getTooltip(), "Previous preset");
    auto* tap = canvas.addPageButton ("Tap", { 500, 834, 135, 44 }, {}, false);
    EXPECT_EQ (tap->getTooltip(), "Tap at least three beats to set the internal tempo");
    auto* save = canvas.addPageButton ("Save", { 987, 27, 49, 38 }, {}, true);
    EXPECT_EQ (save->getName(), "Save");
    EXPECT_TRUE (save->getToggleState());
}

TEST_F (PageCanvasTest, HeartShowsTheFavouriteStateWhateverItIsGiven)
{
    auto canvas = canvasFor (1);
    processor->getLibrary().setCurrentPreset ({ -1 });
    auto* noPreset = canvas.addPageButton (heart, { 473, 27, 35, 38 }, {}, true);
    EXPECT_FALSE (noPreset->getToggleState());
    EXPECT_EQ (noPreset->getName(), "Favorite preset");
    EXPECT_EQ ((juce::String) noPreset->getProperties()["icon"], "favorite");

    // A list of its own, so the test does not depend on the factory library.
    auto* preset = new juce::DynamicObject();
    preset->setProperty ("id", "0123456789abcdef0123456789abcdef");
    preset->setProperty ("name", "Glass");
    processor = suvel::test::makeProcessor (library.getFile(), juce::Array<juce::var> { juce::var (preset) });
    processor->getLibrary().setCurrentPreset ({ 0 });
    auto listed = canvasFor (1);
    auto* notYet = listed.addPageButton (heart, { 473, 27, 35, 38 }, {}, true);
    EXPECT_FALSE (notYet->getToggleState());

    ASSERT_TRUE (processor->getLibrary().toggleFavorite ("0123456789abcdef0123456789abcdef"));
    auto* favourite = listed.addPageButton (heart, { 473, 27, 35, 38 }, {}, false);
    EXPECT_TRUE (favourite->getToggleState());
}

TEST_F (PageCanvasTest, ClickHandlerIsInstalled)
{
    auto canvas = canvasFor (1);
    int clicks = 0;
    auto* button = canvas.addPageButton ("Save", { 987, 27, 49, 38 }, [&clicks] { ++clicks; }, false);
    button->onClick();
    EXPECT_EQ (clicks, 1);
}

TEST_F (PageCanvasTest, ModulationPageSizesAndRenamesItsKnobs)
{
    auto mod = canvasFor (4);
    auto* chorus = mod.addParameterControl (ParameterIndex::chorusMix, { 70, 195, 184, 184 }, false);
    ASSERT_NE (chorus, nullptr);
    EXPECT_EQ ((int) chorus->getSlider().getProperties()["diameter"], 110);
    EXPECT_FALSE ((bool) chorus->getSlider().getProperties()["coolAccent"]);
    EXPECT_EQ (chorus->getCaption().getText(), "CHORUS");

    auto* motion = mod.addParameterControl (ParameterIndex::modMotion, { 1280, 420, 142, 170 }, false);
    EXPECT_EQ ((int) motion->getSlider().getProperties()["diameter"], 94);
    EXPECT_TRUE ((bool) motion->getSlider().getProperties()["coolAccent"]);

    auto* rate = mod.addParameterControl (ParameterIndex::modTremRate, { 32, 560, 150, 184 }, false);
    EXPECT_EQ (rate->getCaption().getText(), "RATE");

    auto fx = canvasFor (3);
    auto* plain = fx.addParameterControl (ParameterIndex::chorusMix, { 575, 610, 185, 185 }, false);
    EXPECT_FALSE (plain->getSlider().getProperties().contains ("diameter"));
    EXPECT_FALSE (plain->getSlider().getProperties().contains ("coolAccent"));
    EXPECT_EQ (plain->getCaption().getText(), "MIX");
    EXPECT_EQ (plain->getBounds(), juce::Rectangle<int> (575, 610, 185, 185));
}

TEST_F (PageCanvasTest, PositionOutsideTheRegistryAddsNothing)
{
    auto canvas = canvasFor (1);
    for (int outside : { -1, numParameters })
        EXPECT_EQ (canvas.addParameterControl (outside, { 0, 0, 100, 100 }, false), nullptr) << outside;
    EXPECT_TRUE (widgets.empty());
    EXPECT_EQ (content.getNumChildComponents(), 0);
}

TEST_F (PageCanvasTest, CaptionFontBySize)
{
    auto canvas = canvasFor (7);
    auto* title = canvas.addCaption ("Find Your Tone", { 262, 152, 745, 60 }, 38.0f);
    EXPECT_EQ (title->getFont().getTypefaceName(), embeddedSerifName);
    EXPECT_NEAR (title->getFont().getHeight(), 38.0f, 1.0e-4f);
    auto* small = canvas.addCaption ("Quality", { 100, 631, 240, 40 }, 30.0f);
    EXPECT_EQ (small->getFont().getTypefaceName(), embeddedSansName);
    EXPECT_NEAR (small->getFont().getHeight(), 34.5f, 1.0e-4f);
    EXPECT_EQ (small->getText(), "Quality");
}
} // namespace
