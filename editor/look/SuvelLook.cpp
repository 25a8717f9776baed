/*
 * A JUCE LookAndFeel_V4 subclass that paints the editor from the Palette colours and embedded
 * fonts. The constructor fills every framework colour from a paper colour scheme, then sets
 * specific ids. The font overrides pass the framework's choice through embeddedFontFor, so no face
 * is looked up by family name. Controls choose knob variants through boolean component properties
 * named in ControlStyle, read by readFlag, which knobDiameter, drawRotarySlider and the slider
 * overrides share. Tooltip bounds and drawing share one layout function, so the measured size
 * matches the drawn text.
 */
#include "editor/look/SuvelLook.h"

#include "editor/access/ScreenReaderText.h"

#include <cmath>

namespace suvel
{

juce::Font uiFont (float size)
{
    // The 1.15 factor makes uiFont(13) a 14.95 sans, the size menu items use below, and uiFont(16)
    // an 18.4 sans, the size of the combo box label.
    return sansFont (size * 1.15f);
}

juce::Font displayFont (float size)
{
    return serifFont (size);
}

namespace
{
bool readFlag (const juce::Component& component, const juce::Identifier& name)
{
    // A property that is absent reads as false.
    return static_cast<bool> (component.getProperties().getWithDefault (name, false));
}

void onSliderEditorShown (juce::Label& label)
{
    // Nothing happens if the label has no active editor.
    auto* editor = label.getCurrentTextEditor();
    if (editor == nullptr)
        return;

    editor->setJustification (juce::Justification::centred);
    // Zero border and indents, with centred justification, keep the edited text where the label
    // drew it.
    editor->setBorder (juce::BorderSize<int> (0));
    editor->setIndents (0, 0);
    editor->setColour (juce::TextEditor::textColourId, Palette::ink);
    editor->setColour (juce::TextEditor::highlightedTextColourId, Palette::ink);
    editor->setColour (juce::TextEditor::highlightColourId, Palette::accent.withAlpha (0.18f));
    // These two calls restyle text already in the editor, so the value being edited takes the ink
    // colour and the label's font.
    editor->applyColourToAllText (Palette::ink, true);
    editor->applyFontToAllText (label.getFont(), true);
}
} // namespace

juce::LookAndFeel_V4::ColourScheme SuvelLook::paperColourScheme()
{
    // The scheme's slots are taken in this fixed order, so the comments name the slot each colour
    // fills.
    return { Palette::background, // window background
             Palette::surface,    // widget background
             Palette::surface,    // menu background
             Palette::border,     // outline
             Palette::ink,        // default text
             Palette::accent,     // default fill
             Palette::ink,        // highlighted text
             menuHighlight,       // highlighted fill
             Palette::ink };      // menu text
}

SuvelLook::SuvelLook()
{
    // Every colour id the framework knows starts from the palette, so no dark default shows in a
    // widget, menu, dialog, tooltip or value bubble; the table below then sets the editor's own.
    setColourScheme (paperColourScheme());

    // Transparent text box and scroll bar backgrounds let the control or panel behind show
    // through.
    const auto clear = juce::Colours::transparentBlack;
    setColour (juce::Slider::textBoxTextColourId, Palette::ink);
    setColour (juce::Slider::textBoxOutlineColourId, clear);
    setColour (juce::Slider::textBoxBackgroundColourId, clear);
    setColour (juce::Label::textColourId, Palette::ink);
    setColour (juce::ComboBox::backgroundColourId, Palette::surface);
    setColour (juce::ComboBox::textColourId, Palette::ink);
    setColour (juce::ComboBox::outlineColourId, Palette::border);
    setColour (juce::ComboBox::arrowColourId, Palette::ink);
    setColour (juce::PopupMenu::backgroundColourId, Palette::surface);
    setColour (juce::PopupMenu::textColourId, Palette::ink);
    setColour (juce::PopupMenu::headerTextColourId, Palette::accent);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, menuHighlight);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::ink);
    setColour (juce::TextButton::textColourOffId, Palette::ink);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::ToggleButton::textColourId, Palette::ink);
    setColour (juce::TextEditor::backgroundColourId, Palette::surface);
    setColour (juce::TextEditor::textColourId, Palette::ink);
    setColour (juce::TextEditor::outlineColourId, Palette::border);
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent.withAlpha (0.65f));
    setColour (juce::TextEditor::highlightColourId, Palette::accent.withAlpha (0.18f));
    setColour (juce::TextEditor::highlightedTextColourId, Palette::ink);
    setColour (juce::Slider::thumbColourId, Palette::accent);
    setColour (juce::Slider::trackColourId, Palette::accent.withAlpha (0.5f));
    setColour (juce::ComboBox::focusedOutlineColourId, Palette::accent);
    setColour (juce::ScrollBar::thumbColourId, Palette::accent.withAlpha (0.38f));
    setColour (juce::ScrollBar::backgroundColourId, clear);

    // Colours the table leaves to the framework but that the program's widgets show.
    setColour (juce::Slider::backgroundColourId, Palette::border);       // the unfilled track of a linear slider
    setColour (juce::Slider::textBoxHighlightColourId, Palette::accent.withAlpha (0.18f));
    setColour (juce::AlertWindow::backgroundColourId, Palette::surface);
    setColour (juce::AlertWindow::textColourId, Palette::ink);
    setColour (juce::AlertWindow::outlineColourId, Palette::border);
    setColour (juce::TooltipWindow::backgroundColourId, Palette::surface);
    setColour (juce::TooltipWindow::textColourId, Palette::ink);
    setColour (juce::TooltipWindow::outlineColourId, Palette::border);
    setColour (juce::BubbleComponent::backgroundColourId, Palette::surface);
    setColour (juce::BubbleComponent::outlineColourId, Palette::border);
    setColour (juce::ListBox::backgroundColourId, clear);
    setColour (juce::ListBox::outlineColourId, Palette::border);
    setColour (juce::ListBox::textColourId, Palette::ink);
    setColour (juce::Label::backgroundWhenEditingColourId, Palette::surface);
    setColour (juce::Label::textWhenEditingColourId, Palette::ink);
    setColour (juce::Label::outlineWhenEditingColourId, Palette::accent.withAlpha (0.65f));
    setColour (juce::CaretComponent::caretColourId, Palette::accent);
    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
}

//==============================================================================
juce::Typeface::Ptr SuvelLook::getTypefaceForFont (const juce::Font& font)
{
    // Every typeface request goes through embeddedFontFor. A font made with any family name
    // therefore draws with the embedded sans or serif.
    return embeddedFontFor (font).getTypefacePtr();
}

juce::Font SuvelLook::getLabelFont (juce::Label& label)
{
    return embeddedFontFor (label.getFont());
}

juce::Font SuvelLook::getAlertWindowTitleFont()
{
    // The base class still picks the size and style; only the face is replaced, here and in the
    // overrides below.
    return embeddedFontFor (LookAndFeel_V4::getAlertWindowTitleFont());
}

juce::Font SuvelLook::getAlertWindowMessageFont()
{
    return embeddedFontFor (LookAndFeel_V4::getAlertWindowMessageFont());
}

juce::Font SuvelLook::getAlertWindowFont()
{
    return embeddedFontFor (LookAndFeel_V4::getAlertWindowFont());
}

juce::Font SuvelLook::getSliderPopupFont (juce::Slider& slider)
{
    return embeddedFontFor (LookAndFeel_V4::getSliderPopupFont (slider));
}

juce::AlertWindow* SuvelLook::createAlertWindow (const juce::String& title, const juce::String& message,
                                                 const juce::String& button1, const juce::String& button2,
                                                 const juce::String& button3, juce::MessageBoxIconType iconType,
                                                 int numButtons, juce::Component* associatedComponent)
{
    // Setting this look on the window makes its fonts and painting come from this class.
    auto* window = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                      numButtons, associatedComponent);
    window->setLookAndFeel (this);
    return window;
}

void SuvelLook::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                              juce::TextLayout& textLayout)
{
    // The framework's drawing, step for step; only the icon's colours and glyph face differ.
    constexpr float cornerSize = 4.0f;
    // The outline is stroked on the full bounds first. The clip then shrinks by one unit so the
    // background fill cannot cover it.
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    constexpr int iconWidth = 80;
    int iconSpaceUsed = 0;
    // The icon is at most 130 units and at most the height plus 20. With extra components or more
    // than two buttons, it is also limited to the text area's height plus 50; for example, a text
    // area 60 tall gives 110.
    auto iconSize = juce::jmin (iconWidth + 50, bounds.getHeight() + 20);
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);
    // The negative origin pushes the icon partly past the top-left corner, where the clip cuts it.
    // A size of 130 starts at (-13, -13).
    const juce::Rectangle<int> iconRect (iconSize / -10, iconSize / -10, iconSize, iconSize);

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        const bool warning = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon;
        juce::Path icon;
        if (warning)
        {
            const auto r = iconRect.toFloat();
            icon.addTriangle (r.getCentreX(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            icon.addEllipse (iconRect.toFloat());
        }

        // Warnings get '!', info gets 'i', and every other icon type gets '?'.
        const char character = warning ? '!' : alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        juce::GlyphArrangement glyph;
        // The character is fitted at 90% of the icon's height in the bold embedded sans, centred
        // in the icon square.
        glyph.addFittedText (sansFont ((float) iconRect.getHeight() * 0.9f, SansWeight::bold),
                             juce::String::charToString ((juce::juce_wchar) (juce::uint8) character),
                             (float) iconRect.getX(), (float) iconRect.getY(), (float) iconRect.getWidth(),
                             (float) iconRect.getHeight(), juce::Justification::centred, false);
        glyph.createPath (icon);
        // With even-odd filling, the glyph added to the icon path becomes a hole, so the character
        // shows as a cut-out.
        icon.setUsingNonZeroWinding (false);

        g.setColour (warning ? Palette::accent.withAlpha (0.4f) : Palette::mutedInk.withAlpha (0.3f));
        g.fillPath (icon);
        // The text moves right by the icon width only when an icon was drawn.
        iconSpaceUsed = iconWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text starts 30 units down, and its height leaves room for the button row plus 20 units.
    const juce::Rectangle<int> textBounds (bounds.getX() + iconSpaceUsed, 30, bounds.getWidth(),
                                           bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

namespace
{
// The framework's tooltip layout (13-unit bold text, lines balanced within 400 units), in the embedded face.
juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    // 13-unit bold passes through embeddedFontFor, so the tooltip draws in the bold embedded sans.
    s.append (text, embeddedFontFor (juce::Font (13.0f, juce::Font::bold)), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}
} // namespace

juce::Rectangle<int> SuvelLook::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                  juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText, Palette::ink);
    // Padding is 14 units across and 6 down, so a 100 by 16 layout becomes a 114 by 22 box.
    const auto w = (int) (layout.getWidth() + 14.0f), h = (int) (layout.getHeight() + 6.0f);

    // The tip goes left of the cursor when the cursor is in the right half of the area, else 24
    // units to its right. It goes above when the cursor is in the lower half, else below, and is
    // then pushed inside the area. For example, x 50 in an area centred at 400 gives x 74.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin (parentArea);
}

void SuvelLook::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> bounds ((float) width, (float) height);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // Insetting by half a unit keeps the one-unit outline inside the tooltip's bounds.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);

    // The text uses the same layout that getTooltipBounds measured, so it fits the box made for
    // it.
    layoutTooltip (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds);
}

void SuvelLook::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            const juce::String& sectionName)
{
    // The framework's header, set in the bold of the menu's own face.
    g.setFont (sansFont (getPopupMenuFont().getHeight(), SansWeight::bold));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The header is inset 12 units, takes 80% of the row's height and sits bottom-left, so it
    // rests near the items below.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

//==============================================================================
float SuvelLook::knobDiameter (const juce::Slider& slider, int width, int height)
{
    const bool output = readFlag (slider, ControlStyle::outputKnob);
    const bool pedal = readFlag (slider, ControlStyle::pedalKnob);
    const bool large = readFlag (slider, ControlStyle::largeKnob);

    // Output takes precedence over pedal, and pedal over large; a knob with no flags gets 82. An
    // explicit diameter property overrides all of these.
    float base = output ? 166.0f : pedal ? 86.0f : large ? 124.0f : 82.0f;
    if (const auto* requested = slider.getProperties().getVarPointer (ControlStyle::diameter))
        base = static_cast<float> (static_cast<double> (*requested));

    // The size is capped by the shorter side minus 18. A large knob in a 90 by 90 box therefore
    // gets 72, and a box 18 units or smaller gives 0, which drawRotarySlider skips.
    const auto room = static_cast<float> (juce::jmin (width, height) - 18);
    return juce::jmin (base, room);
}

void SuvelLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                  float startAngle, float endAngle, juce::Slider& slider)
{
    const bool output = readFlag (slider, ControlStyle::outputKnob);
    const bool pedal = readFlag (slider, ControlStyle::pedalKnob);
    const bool metal = pedal || output;
    // A pedal knob without the output flag has no tick dots and a transparent value arc.
    const bool quietPedal = pedal && ! output;

    const float d = knobDiameter (slider, width, height);
    if (d <= 0.0f)
        return;

    const float r = d / 2.0f;
    const float cx = (float) x + (float) width / 2.0f;
    const float cy = (float) y + (float) height / 2.0f;
    const float left = cx - r, top = cy - r;
    // Sine drives x and minus cosine drives y, so angle 0 points straight up; halfway between
    // start angles -2.4 and 2.4 gives 0.
    const float angle = startAngle + proportion * (endAngle - startAngle);

    if (! quietPedal)
    {
        g.setColour (Palette::ink.withAlpha (0.72f));
        // There are 21 dots, including both ends, on a circle 8 units outside the knob.
        for (int i = 0; i <= 20; ++i)
        {
            const float a = startAngle + (float) i * (endAngle - startAngle) / 20.0f;
            g.fillEllipse (cx + (r + 8.0f) * std::sin (a) - 1.0f, cy - (r + 8.0f) * std::cos (a) - 1.0f, 2.0f, 2.0f);
        }
    }

    {
        juce::Path arc;
        // The value arc sits 3 units outside the knob and runs from the start angle to the current
        // value.
        arc.addCentredArc (cx, cy, r + 3.0f, r + 3.0f, 0.0f, startAngle, angle, true);
        const auto arcColour = quietPedal ? juce::Colours::transparentBlack
                             : readFlag (slider, ControlStyle::coolAccent) ? juce::Colour (0xff637d43)
                                                                          : Palette::accent;
        g.setColour (arcColour);
        g.strokePath (arc, juce::PathStrokeType (2.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    juce::Path body;
    body.addEllipse (left, top, d, d);
    // The shadow comes first, then three layers: the body gradient, a face inset by 4 and a soft
    // radial highlight inset by 5.
    juce::DropShadow (juce::Colours::black.withAlpha (0.34f), 10, { 2, 6 }).drawForPath (g, body);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffffdf8), cx, top, juce::Colour (0xffb2a99c), cx, cy + r, false));
    g.fillEllipse (left, top, d, d);

    const float e = juce::jmax (d - 8.0f, 0.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeee8df), cx - 0.45f * r, top,
                                             juce::Colour (0xffc9c0b3), cx + 0.35f * r, cy + r, false));
    g.fillEllipse (left + 4.0f, top + 4.0f, e, e);

    const float f = juce::jmax (d - 10.0f, 0.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.24f), cx - 0.3f * r, cy - 0.6f * r,
                                             juce::Colours::white.withAlpha (0.0f), cx + 0.5f * r, cy + 0.5f * r, true));
    g.fillEllipse (left + 5.0f, top + 5.0f, f, f);

    // Metal knobs paint a brass face over the layers just drawn; the rim and pointer below still
    // go on top.
    if (metal)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffce1b4), left, top, juce::Colour (0xff765033), cx + r, cy + r, false));
        g.fillEllipse (left, top, d, d);

        const float inner = juce::jmax (d - 4.0f, 0.0f);
        g.setColour (juce::Colour (0xff39251b));
        g.drawEllipse (left + 2.0f, top + 2.0f, inner, inner, 2.0f);

        juce::ColourGradient brass (juce::Colour (0xffeed1a4), left, top, juce::Colour (0xffa57c51), cx + r, cy + r, false);
        brass.addColour (0.45, juce::Colour (0xffc69c6a));
        brass.addColour (0.55, juce::Colour (0xfff3d6aa));
        g.setGradientFill (brass);
        g.fillEllipse (left + 5.0f, top + 5.0f, f, f);

        {
            // Saving the state lets the clip to the brass face end with this block.
            juce::Graphics::ScopedSaveState state (g);
            juce::Path face;
            face.addEllipse (left + 5.0f, top + 5.0f, f, f);
            g.reduceClipRegion (face);

            const float twoPi = juce::MathConstants<float>::twoPi;
            // There are 96 wedges, each 1.1 steps wide so neighbours overlap. Each is shaded by
            // sin(2a + 0.8): white where positive, black where negative, at up to 16% opacity.
            // This gives two light and two dark lobes per turn.
            for (int i = 0; i < 96; ++i)
            {
                const float a1 = twoPi * (float) i / 96.0f;
                const float a2 = twoPi * ((float) i + 1.1f) / 96.0f;
                const float s = std::sin (2.0f * a1 + 0.8f);
                juce::Path ray;
                ray.addTriangle (cx, cy, cx + r * std::cos (a1), cy + r * std::sin (a1),
                                 cx + r * std::cos (a2), cy + r * std::sin (a2));
                g.setColour ((s > 0.0f ? juce::Colours::white : juce::Colours::black).withAlpha (0.16f * std::abs (s)));
                g.fillPath (ray);
            }
        }

        g.setColour (Palette::ink.withAlpha (0.055f));
        // Faint concentric rings run 1.3 units apart, from radius 5 to 5 units inside the edge.
        for (float q = 5.0f; q < r - 5.0f; q += 1.3f)
            g.drawEllipse (cx - q, cy - q, 2.0f * q, 2.0f * q, 0.4f);
    }

    const float rim = juce::jmax (d - 6.0f, 0.0f);
    g.setColour (juce::Colours::white.withAlpha (0.65f));
    g.drawEllipse (left + 3.0f, top + 3.0f, rim, rim, 1.5f);

    g.setColour (Palette::ink);
    // The pointer runs from 45% to 86% of the radius at the value's angle.
    g.drawLine (cx + 0.45f * r * std::sin (angle), cy - 0.45f * r * std::cos (angle),
                cx + 0.86f * r * std::sin (angle), cy - 0.86f * r * std::cos (angle), 3.0f);

    // A short accent bar marks keyboard focus 9 units below the knob, but only while the mouse is
    // not over it or dragging.
    if (slider.hasKeyboardFocus (true) && ! slider.isMouseOverOrDragging())
    {
        g.setColour (Palette::accent.withAlpha (0.5f));
        g.fillRoundedRectangle (cx - 12.0f, top + d + 9.0f, 24.0f, 1.5f, 0.75f);
    }
}

void SuvelLook::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                  float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                  juce::Slider& slider)
{
    // Skipping the base drawing leaves no track or thumb for tempo fields.
    if (readFlag (slider, ControlStyle::tempoField))
        return; // the field is painted by its control, the value by the text box

    LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

juce::Slider::SliderLayout SuvelLook::getSliderLayout (juce::Slider& slider)
{
    if (! readFlag (slider, ControlStyle::tempoField))
        return LookAndFeel_V4::getSliderLayout (slider);

    const auto b = slider.getLocalBounds();
    juce::Slider::SliderLayout layout;
    // Empty slider bounds leave no track area. The text box fills the control, inset 1 unit at the
    // sides and 5 at the top and bottom, and never has a negative size.
    layout.sliderBounds = {};
    layout.textBoxBounds = { b.getX() + 1, b.getY() + 5, juce::jmax (b.getWidth() - 2, 0), juce::jmax (b.getHeight() - 10, 0) };
    return layout;
}

juce::Label* SuvelLook::createSliderTextBox (juce::Slider& slider)
{
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);
    // 19.55 is the size uiFont(17) would give.
    label->setFont (sansFont (19.55f));
    label->setJustificationType (juce::Justification::centred);
    // The label's editor exists only while editing, so it is styled each time one is shown.
    label->onEditorShow = [label] { onSliderEditorShown (*label); };
    hideFromScreenReaders (*label); // the knob itself reads its value
    return label;
}

//==============================================================================
void SuvelLook::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                              juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    // The lower gradient stop is darker while the box is pressed.
    g.setGradientFill (juce::ColourGradient (Palette::surface, 0.0f, 0.0f,
                                             juce::Colour (isButtonDown ? 0xffe2d5c4 : 0xffeee5d8), 0.0f, h, false));
    g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 9.0f);

    // The outline turns accent while the box or a child is hovered, or while it has keyboard
    // focus.
    const bool lit = box.isMouseOver (true) || box.hasKeyboardFocus (true);
    g.setColour ((lit ? Palette::accent : Palette::border).withAlpha (0.55f));
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 9.0f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.65f));
    g.drawHorizontalLine (2, 12.0f, w - 12.0f);

    juce::Path arrow;
    // This arrow uses the same x positions as Icons::dropDown but sits slightly lower, at 47% to
    // 57% of the height.
    arrow.startNewSubPath (w - 27.0f, 0.47f * h);
    arrow.lineTo (w - 22.0f, 0.57f * h);
    arrow.lineTo (w - 17.0f, 0.47f * h);
    g.setColour (Palette::accent.withAlpha (box.isEnabled() ? 0.9f : 0.35f));
    g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font SuvelLook::getComboBoxFont (juce::ComboBox&)
{
    return uiFont (16.0f);
}

void SuvelLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label starts 15 units in and stops 28 units before the right edge, clear of the arrow.
    label.setBounds (15, 1, box.getWidth() - 43, box.getHeight() - 2);
    label.setFont (sansFont (18.4f));
}

//==============================================================================
void SuvelLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Palette::surface);
    g.setColour (Palette::border.withAlpha (0.45f));
    // Stroking at half-unit offsets keeps the one-unit outline inside the menu.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 8.0f, 1.0f);
}

juce::Font SuvelLook::getPopupMenuFont()
{
    return uiFont (13.0f);
}

void SuvelLook::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                           int& idealHeight)
{
    idealHeight = isSeparator ? 8 : 30;
    // The width is measured in the same 14.95 sans that drawPopupMenuItem draws with, plus 54
    // units, and is never below 180. Text 200 units wide gives 254.
    idealWidth = juce::jmax (180, (int) sansFont (14.95f).getStringWidthFloat (text) + 54);
}

void SuvelLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                   bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                   const juce::String& text, const juce::String&, const juce::Drawable*,
                                   const juce::Colour*)
{
    if (isSeparator)
    {
        g.setColour (Palette::border.withAlpha (0.35f));
        // A one-unit hairline, 18 units in from each side and 6 units below the item's top.
        g.fillRect (area.getX() + 18, area.getY() + 6, juce::jmax (area.getWidth() - 36, 0), 1);
        return;
    }

    // The highlight is inset 6 units at the sides and 3 at the top and bottom, and never has a
    // negative size.
    const juce::Rectangle<float> r ((float) area.getX() + 6.0f, (float) area.getY() + 3.0f,
                                    (float) juce::jmax (area.getWidth() - 12, 0), (float) juce::jmax (area.getHeight() - 6, 0));
    if (isHighlighted && isActive)
    {
        g.setColour (Palette::accent.withAlpha (0.1f));
        g.fillRoundedRectangle (r, 6.0f);
    }

    // Ticked items use accent and bold; inactive items fade to 35% opacity.
    const auto colour = (isTicked ? Palette::accent : Palette::ink).withAlpha (isActive ? 1.0f : 0.35f);
    g.setColour (colour);
    g.setFont (sansFont (14.95f, isTicked ? SansWeight::bold : SansWeight::regular));
    // The text stops 26 units short of the right margin, leaving a column for the tick dot or
    // submenu chevron.
    g.drawText (text, area.getX() + 18, area.getY(), juce::jmax (juce::jmax (area.getWidth() - 36, 0) - 26, 0),
                area.getHeight(), juce::Justification::centredLeft, true);

    const int midY = area.getY() + area.getHeight() / 2;
    // The tick dot is centred 20 units from the right edge, in the same colour as the text.
    if (isTicked)
        g.fillEllipse ((float) area.getRight() - 23.0f, (float) midY - 3.0f, 6.0f, 6.0f);

    if (hasSubMenu)
    {
        juce::Path chevron;
        // The chevron takes the tick's column and the text colour already set.
        chevron.startNewSubPath ((float) area.getRight() - 24.0f, (float) midY - 4.0f);
        chevron.lineTo ((float) area.getRight() - 20.0f, (float) midY);
        chevron.lineTo ((float) area.getRight() - 24.0f, (float) midY + 4.0f);
        g.strokePath (chevron, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

//==============================================================================
void SuvelLook::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (Palette::surface);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 10.0f);
}

void SuvelLook::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The outline turns accent while the editor or a child has keyboard focus; its radius of 10
    // matches the background fill.
    g.setColour ((editor.hasKeyboardFocus (true) ? Palette::accent : Palette::border).withAlpha (0.65f));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 10.0f, 1.0f);
}

} // namespace suvel
