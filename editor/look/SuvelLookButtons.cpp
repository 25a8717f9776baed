// The button and switch drawing of SuvelLook: text buttons by the chrome and icon of their
// ButtonStyle, and the two toggle-button forms (slide switch and footswitch).

#include "editor/look/Icons.h"
#include "editor/look/SuvelLook.h"

namespace suvel
{

namespace
{
juce::PathStrokeType roundStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// getTextButtonFont and drawPlainText both take the font from here, so the font the framework asks
// for is the one the text is drawn in. Compact styles get 16 units and all others get 18.
juce::Font buttonFont (const ButtonStyle& style)
{
    return sansFont (style.compact ? 16.0f : 18.0f, SansWeight::semibold);
}

//==============================================================================
void drawSegmentBackground (juce::Graphics& g, juce::Rectangle<float> r, bool on, bool highlighted, bool focused)
{
    // The gradient runs straight down, with x fixed at 0. Only `on` changes its colours; hover
    // changes only the border below.
    g.setGradientFill (juce::ColourGradient (on ? Palette::surface : juce::Colour (0xffe9e1d6), 0.0f, r.getY(),
                                             on ? juce::Colour (0xfff0e7da) : juce::Colour (0xffe5ddd1), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, 16.0f);
    // The border is accent at half alpha when chosen and accent at 0.28 when only hovered.
    // Otherwise it is the border colour at 0.28.
    g.setColour ((on || highlighted ? Palette::accent : Palette::border).withAlpha (on ? 0.5f : 0.28f));
    g.drawRoundedRectangle (r, 16.0f, 1.0f);
    // The focus ring sits 2 units inside the outline with a corner 2 units smaller (16 to 14), so
    // the two curves stay parallel.
    if (focused)
    {
        g.setColour (Palette::accent);
        g.drawRoundedRectangle (r.reduced (2.0f), 14.0f, 1.0f);
    }
}

void drawSidebarBackground (juce::Graphics& g, juce::Rectangle<float> r, bool on, bool highlighted)
{
    // An idle sidebar button paints nothing at all. Hover gives a faint wash (0.05) and selection
    // a stronger one (0.12).
    if (on || highlighted)
    {
        g.setColour (Palette::accent.withAlpha (on ? 0.12f : 0.05f));
        g.fillRoundedRectangle (r, 8.0f);
    }
    if (on)
    {
        g.setColour (Palette::accent);
        // The selection bar uses fixed local coordinates rather than r's origin, running from y 10
        // to 8 units above the button's bottom. For a 40-unit button, r is 38 high and the bar is
        // 20 high.
        g.fillRoundedRectangle (2.0f, 10.0f, 2.0f, r.getHeight() - 18.0f, 1.0f);
    }
}

void drawPedalBackground (juce::Graphics& g, juce::Rectangle<float> r, bool marked)
{
    // The caller folds on, hover and focus into `marked`, so all three show the same short
    // underline and nothing else.
    if (marked)
    {
        g.setColour (juce::Colour (0xffd4a96e));
        // The mark is 34 units wide, centred on r, and sits 2 units above r's bottom.
        g.fillRoundedRectangle (r.getX() + r.getWidth() / 2.0f - 17.0f, r.getBottom() - 2.0f, 34.0f, 1.5f, 0.75f);
    }
}

/** The header's and footer's flat buttons: a wash under the mouse, a line under the chosen one. */
void drawBarBackground (juce::Graphics& g, juce::Rectangle<float> r, bool on, bool highlighted, bool down, bool focused)
{
    // Pressing outweighs hovering: the wash is 0.13 while held and 0.06 under the mouse.
    if (down || highlighted)
    {
        g.setColour (Palette::accent.withAlpha (down ? 0.13f : 0.06f));
        g.fillRoundedRectangle (r, 7.0f);
    }
    // The underline marks both selection and keyboard focus. It is inset 12 units on each side, so
    // a 100-wide r gets a 76-unit line.
    if (on || focused)
    {
        g.setColour (Palette::accent);
        g.fillRoundedRectangle (r.getX() + 12.0f, r.getBottom() - 2.0f, r.getWidth() - 24.0f, 1.5f, 0.75f);
    }
}

void drawRaisedBackground (juce::Graphics& g, juce::Rectangle<float> r, bool on, bool highlighted, bool down, bool focused)
{
    // For the top colour, on wins over hover. The bottom colour ignores hover.
    auto top = on ? juce::Colour (0xffa65c32) : highlighted ? juce::Colour (0xfffffbf4) : Palette::surface;
    auto bottom = on ? juce::Colour (0xff743617) : juce::Colour (0xffe9dfd1);
    if (down)
    {
        // Pressing darkens both ends by the same amount, whichever state colours were chosen
        // above.
        top = top.darker (0.08f);
        bottom = bottom.darker (0.08f);
    }
    // The corner scales with height: a 42-unit button gives r 40 high and a corner of 12.8.
    const float corner = 0.32f * r.getHeight();
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    // Hover and keyboard focus share the accent border.
    g.setColour ((highlighted || focused ? Palette::accent : Palette::border).withAlpha (0.5f));
    g.drawRoundedRectangle (r, corner, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (on ? 0.16f : 0.55f));
    // The sheen line sits at y 2 in the button's coordinates. It is fainter on the copper `on`
    // face (0.16) than on the light face (0.55).
    g.drawHorizontalLine (2, 12.0f, r.getRight() - 12.0f);
}

//==============================================================================
/** The button's text alone, centred on up to two lines; dimmed when the button is disabled. */
void drawPlainText (juce::Graphics& g, juce::TextButton& button, const ButtonStyle& style, juce::Colour onColour)
{
    // The off colour always comes from the button's colour id. The on colour is the caller's:
    // raised passes textColourOnId, while segment, nav and footer pass the accent.
    const auto colour = button.getToggleState() ? onColour : button.findColour (juce::TextButton::textColourOffId);
    g.setFont (buttonFont (style));
    // Disabling halves the alpha on top of any alpha the colour already has.
    g.setColour (colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    // drawFittedText may break the caption onto a second line or squeeze it to fit buttonTextArea.
    g.drawFittedText (button.getButtonText(), SuvelLook::buttonTextArea (button), juce::Justification::centred, 2);
}

/** Three slider tracks with their knobs, lit under the mouse. */
void drawAdvancedIcon (juce::Graphics& g, juce::Point<float> centre, bool highlighted)
{
    const auto colour = highlighted ? Palette::accent : Palette::mutedInk;
    // For each track the line goes down first, then the knob is filled with the surface colour so
    // the track is hidden under it, then the ring is drawn.
    for (int k = 0; k < 3; ++k)
    {
        g.setColour (colour);
        g.drawLine (Icons::sliderTrack (centre, k), 1.4f);
        const auto knob = Icons::sliderKnob (centre, k);
        g.setColour (Palette::surface);
        g.fillEllipse (knob);
        g.setColour (colour);
        g.drawEllipse (knob, 1.4f);
    }
}

void drawRaisedText (juce::Graphics& g, juce::TextButton& button, const ButtonStyle& style, bool highlighted)
{
    // Only the advanced icon replaces the text. Any other icon on a raised button is ignored and
    // its text is drawn.
    if (style.icon == ButtonIcon::advanced)
        drawAdvancedIcon (g, button.getLocalBounds().toFloat().getCentre(), highlighted);
    else
        drawPlainText (g, button, style, button.findColour (juce::TextButton::textColourOnId));
}

void drawPresetNameText (juce::Graphics& g, juce::TextButton& button)
{
    const int w = button.getWidth(), h = button.getHeight();
    g.setColour (Palette::ink);
    g.setFont (uiFont (18.0f));
    // The text box runs from x 18 to 32 units short of the right edge, which leaves room for the
    // drop-down arrow. Text that is too long is cut with an ellipsis.
    g.drawText (button.getButtonText(), 18, 0, w - 50, h, juce::Justification::centred, true);
    // Mitered joins and butt caps give the arrow a sharp tip, unlike the rounded strokes used for
    // icons.
    g.strokePath (Icons::dropDown ((float) w, (float) h),
                  juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

/** A library view's icon or a playlist's dot, then the name. */
void drawSidebarText (juce::Graphics& g, juce::TextButton& button, const ButtonStyle& style, bool highlighted)
{
    const int w = button.getWidth(), h = button.getHeight();
    // The integer halving happens first, so a 35-unit button gives a middle of 17, not 17.5.
    const float middle = (float) (h / 2);
    const auto colour = button.getToggleState() || highlighted ? Palette::accent : Palette::mutedInk;
    const bool playlist = style.icon == ButtonIcon::playlistDot;
    // A playlist dot takes its colour from style.mark and ignores hover and selection. Only the
    // name after it follows those states.
    if (playlist)
    {
        g.setColour (style.mark);
        g.fillEllipse (Icons::dot ({ 22.0f, middle }));
    }
    else
    {
        g.setColour (colour);
        g.strokePath (Icons::outline (style.icon, { 23.0f, middle }), roundStroke (1.5f));
    }
    g.setColour (colour);
    g.setFont (uiFont (playlist ? 15.0f : 17.0f));
    // The name starts at x 49 whether a dot or an icon precedes it, and it ends 5 units from the
    // right edge.
    g.drawText (button.getButtonText(), 49, 0, w - 54, h, juce::Justification::centredLeft, true);
}

/** Spaced capitals in the colour the pedal's page gives, to stand out from its plate. */
void drawPedalText (juce::Graphics& g, juce::TextButton& button)
{
    // Both colours come from the button's own colour ids, which the pedal's page sets.
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.setFont (uiFont (23.0f).withExtraKerningFactor (0.19f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

/** An icon alone in place of the text (arrows, gear, heart), or the text. */
void drawNavText (juce::Graphics& g, juce::TextButton& button, const ButtonStyle& style, bool highlighted)
{
    const bool on = button.getToggleState();
    const auto centre = button.getLocalBounds().toFloat().getCentre();
    // The heart is filled with the accent when on and outlined in ink when off. Hover never
    // changes it.
    switch (style.icon)
    {
        case ButtonIcon::favorite:
            if (on)
            {
                g.setColour (Palette::accent);
                g.fillPath (Icons::outline (style.icon, centre));
            }
            else
            {
                g.setColour (Palette::ink);
                g.strokePath (Icons::outline (style.icon, centre),
                              juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }
            return;
        case ButtonIcon::none:
            drawPlainText (g, button, style, Palette::accent);
            return;
        // Every other icon is outlined, in the accent when on or hovered.
        default:
            g.setColour (on || highlighted ? Palette::accent : Palette::ink);
            g.strokePath (Icons::outline (style.icon, centre), roundStroke (1.5f));
            return;
    }
}

/** The tap pad, or an icon beside the text, or the text. */
void drawFooterText (juce::Graphics& g, juce::TextButton& button, const ButtonStyle& style, bool highlighted, bool down)
{
    const int w = button.getWidth(), h = button.getHeight();
    const float middle = (float) h / 2.0f;

    // The tap pad ignores the button's text and toggle state. Its caption is always "TAP TEMPO",
    // and the pad lights while hovered or held.
    if (style.icon == ButtonIcon::tapTempo)
    {
        g.setColour (Palette::border);
        g.drawEllipse (Icons::tapRing ({ 19.0f, middle }), 1.0f);
        g.setColour (highlighted || down ? Palette::accent : Palette::ink);
        g.fillEllipse (Icons::tapPad ({ 19.0f, middle }));
        g.setFont (sansFont (13.8f));
        g.drawText ("TAP TEMPO", 44, 0, w - 46, h, juce::Justification::centred, true);
        return;
    }

    if (style.icon == ButtonIcon::none)
    {
        drawPlainText (g, button, style, Palette::accent);
        return;
    }

    // Outside those states the icon and text are drawn in ink.
    g.setColour (button.getToggleState() || highlighted ? Palette::accent : Palette::ink);
    g.strokePath (Icons::outline (style.icon, { 22.0f, middle }), roundStroke (1.4f));
    g.setFont (uiFont (15.0f));
    // The caption box runs from x 40 to 6 units before the right edge, and the text is centred in
    // that box.
    g.drawText (button.getButtonText(), 40, 0, w - 46, h, juce::Justification::centred, true);
}
} // namespace

//==============================================================================
void SuvelLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                      bool down)
{
    // The 1-unit inset keeps the 1-unit outlines drawn along r inside the button's bounds.
    const auto r = button.getLocalBounds().toFloat().reduced (1.0f); // reduced() stops at zero size
    const bool on = button.getToggleState();
    // Passing true counts focus held by a child component as well.
    const bool focused = button.hasKeyboardFocus (true);

    // The colour the framework passes is ignored, so the palette and the button's state decide
    // every background. Each chrome value returns from its own case.
    switch (ButtonStyle::of (button).chrome)
    {
        case ButtonChrome::segment: drawSegmentBackground (g, r, on, highlighted, focused); return;
        case ButtonChrome::sidebar: drawSidebarBackground (g, r, on, highlighted); return;
        case ButtonChrome::pedal: drawPedalBackground (g, r, on || highlighted || focused); return;
        case ButtonChrome::nav:
        case ButtonChrome::footer: drawBarBackground (g, r, on, highlighted, down, focused); return;
        case ButtonChrome::raised:
        case ButtonChrome::presetName: drawRaisedBackground (g, r, on, highlighted, down, focused); return;
    }
}

// The height argument is ignored. The font depends only on whether the style is compact.
juce::Font SuvelLook::getTextButtonFont (juce::TextButton& button, int)
{
    return buttonFont (ButtonStyle::of (button));
}

juce::Rectangle<int> SuvelLook::buttonTextArea (const juce::TextButton& button)
{
    // The framework's side margin grows with the corner size, up to 11 units at this font, and
    // squeezed short captions such as "OUTPUT" and "Save"; a fixed margin shows them whole.
    constexpr int margin = 6;
    // The top and bottom margin is 30% of the height, capped at 4. A 10-unit button gets 3, and
    // any button 14 or more units tall gets 4.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    // jmax keeps the area from going negative: an 8-wide button gets width 0 rather than -4.
    return { margin, yIndent, juce::jmax (0, button.getWidth() - 2 * margin), juce::jmax (0, button.getHeight() - 2 * yIndent) };
}

void SuvelLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    // Text is dispatched on the same chrome as the background, so each chrome has one background
    // routine and one text routine.
    const auto style = ButtonStyle::of (button);
    switch (style.chrome)
    {
        case ButtonChrome::raised: drawRaisedText (g, button, style, highlighted); return;
        case ButtonChrome::segment: drawPlainText (g, button, style, Palette::accent); return;
        case ButtonChrome::presetName: drawPresetNameText (g, button); return;
        case ButtonChrome::sidebar: drawSidebarText (g, button, style, highlighted); return;
        case ButtonChrome::pedal: drawPedalText (g, button); return;
        case ButtonChrome::nav: drawNavText (g, button, style, highlighted); return;
        case ButtonChrome::footer: drawFooterText (g, button, style, highlighted, down); return;
    }
}

void SuvelLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto b = button.getLocalBounds().toFloat();
    const bool on = button.getToggleState();

    // An absent footswitch property reads as false, which selects the slide switch.
    if (static_cast<bool> (button.getProperties().getWithDefault (ControlStyle::footswitch, false)))
    {
        // The 42-unit disc is centred in the bounds: a 60-by-60 button gives x0 = y0 = 9.
        const float x0 = b.getX() + (b.getWidth() - 42.0f) / 2.0f;
        const float y0 = b.getY() + (b.getHeight() - 42.0f) / 2.0f;
        juce::Path disc;
        disc.addEllipse (x0, y0, 42.0f, 42.0f);
        // The shadow is drawn before the disc so the disc covers its inner part. When on it is a
        // wider warm glow with radius 9; when off it is a tighter ink shadow with radius 4. Both
        // are offset 2 units down.
        juce::DropShadow ((on ? juce::Colour (0xffe9a64b) : Palette::ink).withAlpha (0.5f), on ? 9 : 4, { 0, 2 }).drawForPath (g, disc);
        // The gradient runs diagonally, from the disc's top-left corner to its bottom-right.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff4dbc0), x0, y0, juce::Colour (0xff79583c), x0 + 42.0f, y0 + 42.0f, false));
        g.fillEllipse (x0, y0, 42.0f, 42.0f);
        g.setColour (juce::Colour (0xff29211a));
        // The inner ring lies 3 units inside the disc. The outer ring lies 3 units outside it, 48
        // across, and thickens to 2 under the mouse.
        g.drawEllipse (x0 + 3.0f, y0 + 3.0f, 36.0f, 36.0f, 2.0f);
        g.setColour (juce::Colour (on ? 0xffffcf78 : 0xffad8f67));
        g.drawEllipse (x0 - 3.0f, y0 - 3.0f, 48.0f, 48.0f, highlighted ? 2.0f : 1.0f);
        return;
    }

    // The 24-unit track is centred vertically: a 30-unit button gives ty = 3.
    const float ty = (b.getHeight() - 24.0f) / 2.0f;
    g.setGradientFill (juce::ColourGradient (on ? Palette::accent : juce::Colour (0xffa69b8d), 0.0f, ty,
                                             on ? juce::Colour (0xffad6842) : juce::Colour (0xffd0c6b8), 0.0f, ty + 24.0f, false));
    // The track sits at x 2 and is 44 wide. A radius of 12, half its height, makes the ends fully
    // round.
    g.fillRoundedRectangle (2.0f, ty, 44.0f, 24.0f, 12.0f);

    // The 18-unit thumb rests at x 5 when off and x 24 when on, so it stays inside the track,
    // which spans x 2 to 46.
    const float tx = on ? 24.0f : 5.0f;
    juce::Path thumb;
    // Offsetting by 3 units centres the 18-unit thumb within the 24-unit track.
    thumb.addEllipse (tx, ty + 3.0f, 18.0f, 18.0f);
    juce::DropShadow (Palette::ink.withAlpha (0.25f), 3, { 0, 1 }).drawForPath (g, thumb);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, ty, juce::Colour (0xffe9e0d3), 0.0f, ty + 24.0f, false));
    g.fillPath (thumb);

    g.setColour (Palette::mutedInk);
    g.setFont (sansFont (13.8f));
    // The label fills from x 50 to the right edge, just past the track's end at 46.
    g.drawText (on ? "ON" : "OFF", 50, 0, button.getWidth() - 50, button.getHeight(), juce::Justification::centred, true);

    if (highlighted || button.hasKeyboardFocus (true))
    {
        g.setColour (Palette::accent.withAlpha (0.45f));
        // The hover or focus ring lies 1 unit outside the track on every side, measuring 46 by 26
        // with a radius of 13.
        g.drawRoundedRectangle (1.0f, ty - 1.0f, 46.0f, 26.0f, 13.0f, 1.0f);
    }
}

} // namespace suvel
