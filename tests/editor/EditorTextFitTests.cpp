#include "OpenEditor.h"
#include "TestSupport.h"

#include "editor/SuvelEditor.h"
#include "editor/update/UpdatePanel.h"
#include "editor/widgets/AdvancedControls.h"
#include "editor/widgets/TunerPanel.h"

namespace
{
using namespace suvel;

/** Width of a line of text as the framework sets it, from its first glyph's left to its last's right. */
float lineWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text.trim(), 0.0f, 0.0f);
    const int n = glyphs.getNumGlyphs();
    return n == 0 ? 0.0f : glyphs.getGlyph (n - 1).getRight() - glyphs.getGlyph (0).getLeft();
}

/** Texts that the framework would squeeze or cut: fitted text is narrowed when it is wider than
    its area, so every line must fit its area at full width. */
void expectTextsFit (juce::Component& component, const juce::String& where)
{
    if (! component.isVisible())
        return;

    auto& look = component.getLookAndFeel();

    if (auto* label = dynamic_cast<juce::Label*> (&component))
    {
        const auto font = look.getLabelFont (*label);
        const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
        const auto text = label->getText();
        if (area.getHeight() > 0 && text.isNotEmpty())
        {
            // A text with line breaks wraps at its width, so only each word must fit there.
            const auto pieces = text.containsChar ('\n') ? juce::StringArray::fromTokens (text, " \n", "")
                                                         : juce::StringArray (text);
            for (const auto& piece : pieces)
                EXPECT_LE (lineWidth (font, piece), (float) area.getWidth()) << where << ": \"" << piece << "\" in " << label->getName();
        }
    }

    if (auto* button = dynamic_cast<juce::TextButton*> (&component))
    {
        // Buttons whose text the look sets itself at the button's font (no icon, no layout of its own).
        const auto style = ButtonStyle::of (*button);
        const bool ownText = style.chrome == ButtonChrome::raised || style.chrome == ButtonChrome::segment
                          || style.chrome == ButtonChrome::nav || style.chrome == ButtonChrome::footer;
        if (ownText && style.icon == ButtonIcon::none)
        {
            EXPECT_LE (lineWidth (look.getTextButtonFont (*button, button->getHeight()), button->getButtonText()),
                       (float) SuvelLook::buttonTextArea (*button).getWidth())
                << where << ": \"" << button->getButtonText() << "\"";
        }
    }

    for (auto* child : component.getChildren())
        expectTextsFit (*child, where);
}

/** Every knob's value text at both ends of its range fits its value box. */
void expectValuesFit (SuvelControl& control, const juce::String& where)
{
    auto& slider = control.getSlider();
    if (! slider.isVisible() || slider.getTextBoxPosition() == juce::Slider::NoTextBox)
        return;

    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            const auto font = slider.getLookAndFeel().getLabelFont (*box);
            const auto area = box->getBorderSize().subtractedFrom (box->getLocalBounds());
            for (auto value : { slider.getMinimum(), slider.getMaximum() })
                EXPECT_LE (lineWidth (font, slider.getTextFromValue (value)), (float) area.getWidth())
                    << where << ": " << slider.getTextFromValue (value) << " of " << control.getEntry().id;
        }
}

struct TextFitTest : public suvel::test::ProcessorFixture
{
    std::unique_ptr<SuvelEditor> editor = suvel::test::openEditor (*processor);
};

// "OUTPUT", "Save", "Click" and the footer's "Internal" were squeezed, the advanced panel's
// "Instrument", "Stereo Out" and "Dual Mono" too.
TEST_F (TextFitTest, EveryCaptionAndValueShowsWholeAtFullWidth)
{
    editor->setSize (1600, 900);
    for (int page = 0; page < EditorPage::count; ++page)
    {
        editor->setPage (page);
        const auto where = "page " + juce::String (page);
        expectTextsFit (editor->getContent(), where);

        for (const auto& widget : editor->getPageWidgets())
            if (auto* control = dynamic_cast<SuvelControl*> (widget.get()))
                expectValuesFit (*control, where);

        for (const auto& widget : editor->getPageWidgets())
            if (auto* advanced = dynamic_cast<juce::TextButton*> (widget.get()); advanced != nullptr && advanced->getButtonText() == "Advanced")
            {
                advanced->onClick();
                expectTextsFit (*editor->getAdvancedControls(), "the advanced panel of " + where);
                for (const auto& control : editor->getAdvancedControls()->getControls())
                    expectValuesFit (*control, "the advanced panel of " + where);
                break;
            }
    }

    editor->toggleTuner();
    expectTextsFit (*editor->getTunerPanel(), "tuner");
    editor->openUpdatePanel();
    expectTextsFit (*editor->getUpdatePanel(), "update panel");
}
} // namespace
