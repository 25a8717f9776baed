#pragma once

#include "editor/look/ButtonStyle.h"
#include "editor/look/EmbeddedFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel
{

/** The editor's six colours. */
namespace Palette
{
    const juce::Colour ink { 0xff211b16 };
    const juce::Colour mutedInk { 0xff5d554c };
    const juce::Colour background { 0xfff3ede3 };
    const juce::Colour accent { 0xff8f431f };
    const juce::Colour border { 0xffc4b7a7 };
    const juce::Colour surface { 0xfffbf6ee };
} // namespace Palette

/** The popup-menu highlight, the one colour outside the palette that several widgets share. */
const juce::Colour menuHighlight { 0xffe7d5bf };

/** The interface sans (standing in for Segoe UI) at 1.15 times the nominal size. */
juce::Font uiFont (float size);
/** The title serif (standing in for Georgia) at the size itself. */
juce::Font displayFont (float size);

/** Names of the component properties through which creators pick a drawing variant.
    An absent property reads as false or empty. */
namespace ControlStyle
{
    const juce::Identifier largeKnob { "largeKnob" };
    const juce::Identifier outputKnob { "outputKnob" };
    const juce::Identifier pedalKnob { "pedalKnob" };
    const juce::Identifier diameter { "diameter" };
    const juce::Identifier coolAccent { "coolAccent" };
    const juce::Identifier tempoField { "tempoField" };
    const juce::Identifier footswitch { "footswitch" };
} // namespace ControlStyle

/** The editor's look-and-feel: warm paper surfaces, dark ink, a copper accent and turned knobs.
    Components choose a variant only through the properties above and text buttons through their
    ButtonStyle. Every colour the framework's widgets, menus and dialogs read comes from the
    palette, and every text is set in the embedded faces, including the framework's own labels,
    dialogs, tooltips and menu headers. */
class SuvelLook : public juce::LookAndFeel_V4
{
public:
    SuvelLook();

    /** The framework's colour scheme made from the palette, under the colours set one by one. */
    static juce::LookAndFeel_V4::ColourScheme paperColourScheme();

    // Fonts the framework asks for by name, and the ones it builds itself
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;

    /** The framework's alert box, with its icon in the palette and its glyph in the embedded face. */
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    /** Dialogs are desktop windows with no parent to inherit from: the ones made through this look
        keep it, until the editor that owns it closes them. */
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    // Buttons and switches
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    // Text editors
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // Popup menus
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // Combo boxes
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Sliders
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** Knob diameter for these bounds and properties: the style's base size, or the "diameter"
        property, limited to min (width, height) - 18. */
    static float knobDiameter (const juce::Slider&, int width, int height);

    /** Where a text button without an icon sets its text: the button less 6 units on each side and
        the framework's top and bottom margin. */
    static juce::Rectangle<int> buttonTextArea (const juce::TextButton&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuvelLook)
};

} // namespace suvel
