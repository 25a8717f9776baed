#include "editor/look/SuvelLook.h"

#include <gtest/gtest.h>

namespace
{
using namespace suvel;

TEST (SuvelLookTest, PaletteAndFontsHaveTheProgramsValues)
{
    EXPECT_EQ (Palette::ink.getARGB(), 0xff211b16u);
    EXPECT_EQ (Palette::mutedInk.getARGB(), 0xff5d554cu);
    EXPECT_EQ (Palette::background.getARGB(), 0xfff3ede3u);
    EXPECT_EQ (Palette::accent.getARGB(), 0xff8f431fu);
    EXPECT_EQ (Palette::border.getARGB(), 0xffc4b7a7u);
    EXPECT_EQ (Palette::surface.getARGB(), 0xfffbf6eeu);

    // The embedded faces that stand in for Segoe UI and Georgia.
    EXPECT_EQ (uiFont (16.0f).getTypefaceName(), embeddedSansName);
    EXPECT_NEAR (uiFont (16.0f).getHeight(), 18.4f, 1.0e-4f);
    EXPECT_EQ (displayFont (27.0f).getTypefaceName(), embeddedSerifName);
    EXPECT_NEAR (displayFont (27.0f).getHeight(), 27.0f, 1.0e-4f);
}

TEST (SuvelLookTest, InstallsTheWidgetColours)
{
    SuvelLook look;
    struct Row { int id; juce::Colour colour; };
    const Row rows[] = {
        { juce::Slider::textBoxTextColourId, Palette::ink },
        { juce::ComboBox::backgroundColourId, Palette::surface },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffe7d5bf) },
        { juce::TextButton::textColourOnId, juce::Colours::white },
        { juce::TextEditor::focusedOutlineColourId, Palette::accent.withAlpha (0.65f) },
        { juce::ScrollBar::thumbColourId, Palette::accent.withAlpha (0.38f) },
        { juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack },
    };
    for (const auto& row : rows)
        EXPECT_EQ (look.findColour (row.id), row.colour) << std::hex << row.id;
}

TEST (SuvelLookTest, KnobDiameterFollowsStyleAndBounds)
{
    struct Row { const char* property; juce::var value; int w, h; float expected; };
    const Row rows[] = {
        { nullptr, {}, 200, 200, 82.0f },
        { "largeKnob", true, 200, 200, 124.0f },
        { "pedalKnob", true, 200, 200, 86.0f },
        { "outputKnob", true, 220, 244, 166.0f },
        { "outputKnob", true, 150, 244, 132.0f },   // limited to min (w, h) - 18
        { "diameter", 110, 184, 184, 110.0f },
        { "diameter", 300, 184, 150, 132.0f },      // the property is limited the same way
        { nullptr, {}, 60, 90, 42.0f },
    };
    for (const auto& row : rows)
    {
        juce::Slider slider;
        if (row.property != nullptr)
            slider.getProperties().set (row.property, row.value);
        EXPECT_FLOAT_EQ (SuvelLook::knobDiameter (slider, row.w, row.h), row.expected)
            << (row.property != nullptr ? row.property : "plain") << " " << row.w << "x" << row.h;
    }
}

TEST (SuvelLookTest, TempoFieldGivesTheWholeFieldToTheTextBox)
{
    SuvelLook look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
    slider.getProperties().set (ControlStyle::tempoField, true);
    slider.setBounds (0, 0, 130, 48);
    const auto layout = look.getSliderLayout (slider);
    EXPECT_TRUE (layout.sliderBounds.isEmpty());
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (1, 5, 128, 38));
}

TEST (SuvelLookTest, PopupMenuItemSizes)
{
    SuvelLook look;
    int w = 0, h = 0;
    look.getIdealPopupMenuItemSize ({}, true, 20, w, h);
    EXPECT_EQ (h, 8);
    look.getIdealPopupMenuItemSize ("Ab", false, 20, w, h);
    EXPECT_EQ (h, 30);
    EXPECT_EQ (w, 180);
    look.getIdealPopupMenuItemSize (juce::String::repeatedString ("Long playlist name ", 8), false, 20, w, h);
    EXPECT_GT (w, 180);
}

TEST (SuvelLookTest, SliderTextBoxUsesTheValueFont)
{
    SuvelLook look;
    juce::Slider slider;
    std::unique_ptr<juce::Label> label (look.createSliderTextBox (slider));
    EXPECT_NEAR (label->getFont().getHeight(), 19.55f, 1.0e-3f);
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_TRUE (label->onEditorShow != nullptr);
}

// Every drawing path runs on a real image without tripping an assertion or leaving it blank.
TEST (SuvelLookTest, DrawsEveryKnobAndButtonVariant)
{
    SuvelLook look;
    juce::Image image (juce::Image::ARGB, 240, 240, true);
    juce::Graphics g (image);

    for (const char* style : { "plain", "largeKnob", "pedalKnob", "outputKnob" })
    {
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider.getProperties().set (style, true);
        slider.setBounds (0, 0, 220, 220);
        look.drawRotarySlider (g, 0, 0, 220, 220, 0.5f, 1.25f * juce::MathConstants<float>::pi,
                               2.75f * juce::MathConstants<float>::pi, slider);
    }

    for (const char* chrome : { "", "segment", "sidebar", "pedal", "nav", "footer" })
        for (const char* text : { "Save", "Advanced", "Settings", "Tap", "<", "Tuner", "Favorites" })
        {
            juce::TextButton button (text);
            button.getProperties().set (ButtonChrome::property, chrome);
            button.setBounds (18, 120, 192, 43);
            button.setToggleState (true, juce::dontSendNotification);
            look.drawButtonBackground (g, button, {}, true, false);
            look.drawButtonText (g, button, true, false);
        }

    juce::ToggleButton toggle;
    toggle.setBounds (0, 0, 128, 55);
    look.drawToggleButton (g, toggle, false, false);
    toggle.getProperties().set (ControlStyle::footswitch, true);
    look.drawToggleButton (g, toggle, true, false);

    EXPECT_GT (image.getPixelAt (110, 110).getAlpha(), 0);
}
} // namespace
