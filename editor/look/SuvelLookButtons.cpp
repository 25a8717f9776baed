// The button and switch drawing of SuvelLook: text-button backgrounds by "chrome", icons by text,
// and the two toggle-button forms (slide switch and footswitch).

#include "editor/look/SuvelLook.h"

#include <cmath>

namespace suvel
{

namespace
{
juce::String chromeOf (const juce::Component& c)
{
    return c.getProperties().getWithDefault (ButtonChrome::property, juce::String()).toString();
}

const juce::PathStrokeType roundStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

void addOpen (juce::Path& p, std::initializer_list<juce::Point<float>> points)
{
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
}

void addClosed (juce::Path& p, std::initializer_list<juce::Point<float>> points)
{
    addOpen (p, points);
    p.closeSubPath();
}

void strokeOpen (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, const juce::PathStrokeType& stroke)
{
    juce::Path p;
    addOpen (p, points);
    g.strokePath (p, stroke);
}

void drawSidebarIcon (juce::Graphics& g, const juce::String& text, float m)
{
    juce::Path p;
    if (text == "Favorites")
    {
        p.startNewSubPath (23.0f, m + 9.0f);
        p.cubicTo (2.0f, m - 5.0f, 17.0f, m - 15.0f, 23.0f, m - 6.0f);
        p.cubicTo (30.0f, m - 15.0f, 43.0f, m - 5.0f, 23.0f, m + 9.0f);
    }
    else if (text == "Artist Presets")
    {
        p.addEllipse (18.0f, m - 11.0f, 10.0f, 10.0f);
        p.addRoundedRectangle (14.0f, m + 2.0f, 18.0f, 10.0f, 4.0f);
    }
    else if (text == "Recently Used")
    {
        p.addEllipse (13.0f, m - 10.0f, 20.0f, 20.0f);
        p.startNewSubPath (23.0f, m - 6.0f);
        p.lineTo (23.0f, m);
        p.lineTo (28.0f, m + 3.0f);
    }
    else if (text == "Sound Banks")
    {
        for (float k : { 0.0f, 5.0f, 10.0f })
            addClosed (p, { { 13.0f, m - 5.0f + k }, { 23.0f, m - 11.0f + k }, { 33.0f, m - 5.0f + k }, { 23.0f, m + 1.0f + k } });
    }
    else if (text == "My Presets")
    {
        addClosed (p, { { 13.0f, m + 8.0f }, { 13.0f, m - 9.0f }, { 21.0f, m - 9.0f }, { 24.0f, m - 5.0f }, { 34.0f, m - 5.0f }, { 31.0f, m + 8.0f } });
    }
    else
    {
        p.addEllipse (13.0f, m - 10.0f, 20.0f, 20.0f);
        p.startNewSubPath (18.0f, m + 5.0f);
        p.lineTo (23.0f, m - 6.0f);
        p.lineTo (28.0f, m + 5.0f);
    }
    g.strokePath (p, roundStroke (1.5f));
}

juce::Colour playlistDotColour (int buttonY)
{
    static const juce::uint32 colours[] = { 0xffd95045, 0xffbd6823, 0xffdda72c, 0xff547da7 };
    const int quotient = (buttonY - 538) / 25;
    const int k = quotient <= 0 ? 0 : quotient % 4;
    return juce::Colour (colours[k]);
}
} // namespace

//==============================================================================
void SuvelLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                      bool down)
{
    const auto r = button.getLocalBounds().toFloat().reduced (1.0f); // reduced() stops at zero size
    const bool on = button.getToggleState();
    const bool focused = button.hasKeyboardFocus (true);
    const auto chrome = chromeOf (button);

    if (chrome == ButtonChrome::segment)
    {
        g.setGradientFill (juce::ColourGradient (on ? Palette::surface : juce::Colour (0xffe9e1d6), 0.0f, r.getY(),
                                                 on ? juce::Colour (0xfff0e7da) : juce::Colour (0xffe5ddd1), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, 16.0f);
        g.setColour ((on || highlighted ? Palette::accent : Palette::border).withAlpha (on ? 0.5f : 0.28f));
        g.drawRoundedRectangle (r, 16.0f, 1.0f);
        if (focused)
        {
            g.setColour (Palette::accent);
            g.drawRoundedRectangle (r.reduced (2.0f), 14.0f, 1.0f);
        }
        return;
    }

    if (chrome == ButtonChrome::sidebar)
    {
        if (on || highlighted)
        {
            g.setColour (Palette::accent.withAlpha (on ? 0.12f : 0.05f));
            g.fillRoundedRectangle (r, 8.0f);
        }
        if (on)
        {
            g.setColour (Palette::accent);
            g.fillRoundedRectangle (2.0f, 10.0f, 2.0f, r.getHeight() - 18.0f, 1.0f);
        }
        return;
    }

    if (chrome == ButtonChrome::pedal)
    {
        if (on || highlighted || focused)
        {
            g.setColour (juce::Colour (0xffd4a96e));
            g.fillRoundedRectangle (r.getX() + r.getWidth() / 2.0f - 17.0f, r.getBottom() - 2.0f, 34.0f, 1.5f, 0.75f);
        }
        return;
    }

    if (chrome == ButtonChrome::nav || chrome == ButtonChrome::footer)
    {
        if (down || highlighted)
        {
            g.setColour (Palette::accent.withAlpha (down ? 0.13f : 0.06f));
            g.fillRoundedRectangle (r, 7.0f);
        }
        if (on || focused)
        {
            g.setColour (Palette::accent);
            g.fillRoundedRectangle (r.getX() + 12.0f, r.getBottom() - 2.0f, r.getWidth() - 24.0f, 1.5f, 0.75f);
        }
        return;
    }

    auto top = on ? juce::Colour (0xffa65c32) : highlighted ? juce::Colour (0xfffffbf4) : Palette::surface;
    auto bottom = on ? juce::Colour (0xff743617) : juce::Colour (0xffe9dfd1);
    if (down)
    {
        top = top.darker (0.08f);
        bottom = bottom.darker (0.08f);
    }
    const float corner = 0.32f * r.getHeight();
    g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour ((highlighted || focused ? Palette::accent : Palette::border).withAlpha (0.5f));
    g.drawRoundedRectangle (r, corner, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (on ? 0.16f : 0.55f));
    g.drawHorizontalLine (2, 12.0f, r.getRight() - 12.0f);
}

juce::Font SuvelLook::getTextButtonFont (juce::TextButton& button, int)
{
    const bool compact = static_cast<bool> (button.getProperties().getWithDefault (ButtonChrome::compact, false));
    return sansFont (compact ? 16.0f : 18.0f, SansWeight::semibold);
}

juce::Rectangle<int> SuvelLook::buttonTextArea (const juce::TextButton& button)
{
    // The framework's side margin grows with the corner size, up to 11 units at this font, and
    // squeezed short captions such as "OUTPUT" and "Save"; a fixed margin shows them whole.
    constexpr int margin = 6;
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    return { margin, yIndent, juce::jmax (0, button.getWidth() - 2 * margin), juce::jmax (0, button.getHeight() - 2 * yIndent) };
}

void SuvelLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto text = button.getButtonText();
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const int wi = button.getWidth(), hi = button.getHeight();
    const float cx = w / 2.0f, cy = h / 2.0f;
    const bool on = button.getToggleState();
    const auto chrome = chromeOf (button);
    const auto stroke = roundStroke (1.5f);

    if (text == "Advanced")
    {
        const auto lineColour = highlighted || down ? Palette::accent : Palette::mutedInk;
        const auto knobColour = highlighted ? Palette::accent : Palette::mutedInk;
        g.setColour (lineColour);
        for (int i = 0; i < 3; ++i)
        {
            const float x = cx - 9.0f + 9.0f * (float) i;
            g.drawLine (x, cy - 12.0f, x, cy + 12.0f, 1.4f);
            const float ky = i == 1 ? cy + 5.0f : cy - 4.0f;
            g.setColour (Palette::surface);
            g.fillEllipse (x - 3.0f, ky - 3.0f, 6.0f, 6.0f);
            g.setColour (knobColour);
            g.drawEllipse (x - 3.0f, ky - 3.0f, 6.0f, 6.0f, 1.4f);
        }
        return;
    }

    if (text == "<" || text == ">" || text == "Settings" || text == "Tap")
    {
        g.setColour (on || highlighted ? Palette::accent : Palette::ink);
        if (text == "Settings")
        {
            juce::Path gear;
            for (int i = 0; i < 48; ++i)
            {
                const float a = juce::MathConstants<float>::twoPi * (float) i / 48.0f;
                const float radius = (i % 6 == 0 || i % 6 == 5) ? 10.0f : 13.0f;
                const juce::Point<float> pt (cx + radius * std::sin (a), cy + radius * std::cos (a));
                if (i == 0)
                    gear.startNewSubPath (pt);
                else
                    gear.lineTo (pt);
            }
            gear.closeSubPath();
            gear.addEllipse (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f);
            g.strokePath (gear, stroke);
        }
        else if (text == "Tap")
        {
            g.setColour (Palette::border);
            g.drawEllipse (3.0f, cy - 16.0f, 32.0f, 32.0f, 1.0f);
            g.setColour (highlighted || down ? Palette::accent : Palette::ink);
            g.fillEllipse (14.0f, cy - 5.0f, 10.0f, 10.0f);
            g.setFont (sansFont (13.8f));
            g.drawText ("TAP TEMPO", 44, 0, wi - 46, hi, juce::Justification::centred, true);
        }
        else
        {
            const float t = text == ">" ? 3.0f : -3.0f;
            strokeOpen (g, { { cx - t, cy - 7.0f }, { cx + t, cy }, { cx - t, cy + 7.0f } }, stroke);
        }
        return;
    }

    if (static_cast<bool> (button.getProperties().getWithDefault (ButtonChrome::preset, false)))
    {
        g.setColour (Palette::ink);
        g.setFont (uiFont (18.0f));
        g.drawText (text, 18, 0, wi - 50, hi, juce::Justification::centred, true);
        strokeOpen (g, { { w - 27.0f, 0.45f * h }, { w - 22.0f, 0.55f * h }, { w - 17.0f, 0.45f * h } },
                    juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        return;
    }

    if (button.getProperties().getWithDefault (ButtonChrome::icon, juce::String()).toString() == ButtonChrome::favoriteIcon)
    {
        juce::Path heart;
        heart.startNewSubPath (10.0f, 18.0f);
        heart.cubicTo (8.0f, 15.0f, 1.0f, 10.0f, 1.0f, 6.0f);
        heart.cubicTo (1.0f, -1.0f, 9.0f, -1.0f, 10.0f, 4.0f);
        heart.cubicTo (12.0f, -1.0f, 19.0f, -1.0f, 19.0f, 6.0f);
        heart.cubicTo (19.0f, 10.0f, 12.0f, 16.0f, 10.0f, 18.0f);
        heart.closeSubPath();
        heart.applyTransform (juce::AffineTransform::translation (cx - 10.0f, cy - 9.0f));
        if (on)
        {
            g.setColour (Palette::accent);
            g.fillPath (heart);
        }
        else
        {
            g.setColour (Palette::ink);
            g.strokePath (heart, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
        return;
    }

    if (chrome == ButtonChrome::sidebar)
    {
        const auto colour = on || highlighted ? Palette::accent : Palette::mutedInk;
        g.setColour (colour);
        const bool playlistRow = button.getHeight() <= 27;
        if (! playlistRow)
            drawSidebarIcon (g, text, (float) (hi / 2));
        else
        {
            g.setColour (playlistDotColour (button.getY()));
            g.fillEllipse (17.0f, (float) (hi / 2) - 5.0f, 10.0f, 10.0f);
        }
        g.setColour (colour);
        g.setFont (uiFont (playlistRow ? 15.0f : 17.0f));
        g.drawText (text, 49, 0, wi - 54, hi, juce::Justification::centredLeft, true);
        return;
    }

    if (chrome == ButtonChrome::pedal)
    {
        g.setColour (text == "GATE" || text == "DELAY" ? Palette::ink : juce::Colour (0xffe9bf83));
        g.setFont (uiFont (23.0f).withExtraKerningFactor (0.19f));
        g.drawText (text, button.getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    if (chrome == ButtonChrome::footer && (text == "Tuner" || text == "Tone Prompt" || text == "Presets  >"))
    {
        g.setColour (on || highlighted ? Palette::accent : Palette::ink);
        juce::Path icon;
        if (text == "Tuner")
        {
            icon.startNewSubPath (12.0f, cy - 10.0f);
            icon.lineTo (12.0f, cy - 2.0f);
            icon.quadraticTo (17.0f, cy + 5.0f, 22.0f, cy - 2.0f);
            icon.lineTo (22.0f, cy - 10.0f);
            icon.startNewSubPath (17.0f, cy + 2.0f);
            icon.lineTo (17.0f, cy + 11.0f);
        }
        else if (text == "Tone Prompt")
        {
            icon.addEllipse (12.0f, cy - 8.0f, 12.0f, 12.0f);
            icon.startNewSubPath (22.0f, cy + 3.0f);
            icon.lineTo (28.0f, cy + 9.0f);
        }
        else
        {
            addClosed (icon, { { 12.0f, cy + 8.0f }, { 12.0f, cy - 8.0f }, { 19.0f, cy - 8.0f }, { 22.0f, cy - 4.0f }, { 32.0f, cy - 4.0f }, { 29.0f, cy + 8.0f } });
        }
        g.strokePath (icon, roundStroke (1.4f));
        g.setFont (uiFont (15.0f));
        g.drawText (text, 40, 0, wi - 46, hi, juce::Justification::centred, true);
        return;
    }

    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (text, buttonTextArea (button), juce::Justification::centred, 2);
}

void SuvelLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto b = button.getLocalBounds().toFloat();
    const bool on = button.getToggleState();

    if (static_cast<bool> (button.getProperties().getWithDefault (ControlStyle::footswitch, false)))
    {
        const float x0 = b.getX() + (b.getWidth() - 42.0f) / 2.0f;
        const float y0 = b.getY() + (b.getHeight() - 42.0f) / 2.0f;
        juce::Path disc;
        disc.addEllipse (x0, y0, 42.0f, 42.0f);
        juce::DropShadow ((on ? juce::Colour (0xffe9a64b) : Palette::ink).withAlpha (0.5f), on ? 9 : 4, { 0, 2 }).drawForPath (g, disc);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff4dbc0), x0, y0, juce::Colour (0xff79583c), x0 + 42.0f, y0 + 42.0f, false));
        g.fillEllipse (x0, y0, 42.0f, 42.0f);
        g.setColour (juce::Colour (0xff29211a));
        g.drawEllipse (x0 + 3.0f, y0 + 3.0f, 36.0f, 36.0f, 2.0f);
        g.setColour (juce::Colour (on ? 0xffffcf78 : 0xffad8f67));
        g.drawEllipse (x0 - 3.0f, y0 - 3.0f, 48.0f, 48.0f, highlighted ? 2.0f : 1.0f);
        return;
    }

    const float ty = (b.getHeight() - 24.0f) / 2.0f;
    g.setGradientFill (juce::ColourGradient (on ? Palette::accent : juce::Colour (0xffa69b8d), 0.0f, ty,
                                             on ? juce::Colour (0xffad6842) : juce::Colour (0xffd0c6b8), 0.0f, ty + 24.0f, false));
    g.fillRoundedRectangle (2.0f, ty, 44.0f, 24.0f, 12.0f);

    const float tx = on ? 24.0f : 5.0f;
    juce::Path thumb;
    thumb.addEllipse (tx, ty + 3.0f, 18.0f, 18.0f);
    juce::DropShadow (Palette::ink.withAlpha (0.25f), 3, { 0, 1 }).drawForPath (g, thumb);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, ty, juce::Colour (0xffe9e0d3), 0.0f, ty + 24.0f, false));
    g.fillPath (thumb);

    g.setColour (Palette::mutedInk);
    g.setFont (sansFont (13.8f));
    g.drawText (on ? "ON" : "OFF", 50, 0, button.getWidth() - 50, button.getHeight(), juce::Justification::centred, true);

    if (highlighted || button.hasKeyboardFocus (true))
    {
        g.setColour (Palette::accent.withAlpha (0.45f));
        g.drawRoundedRectangle (1.0f, ty - 1.0f, 46.0f, 26.0f, 13.0f, 1.0f);
    }
}

} // namespace suvel
