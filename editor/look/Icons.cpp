/*
 * Builds button icon geometry around a given centre point, with most shapes spanning about 20
 * units. outline switches on the icon kind and builds one Path, using helpers for polylines, the
 * gear and the heart. The other functions return the separate lines and rectangles for icons drawn
 * in several parts. Nothing is stored, so each call builds new geometry.
 */
#include "editor/look/Icons.h"

#include <cmath>

namespace suvel::Icons
{

namespace
{
// The first point starts a new subpath, so several shapes added to one path stay separate; an
// empty list adds nothing.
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

// Closing the subpath joins the last point back to the first.
void addClosed (juce::Path& p, std::initializer_list<juce::Point<float>> points)
{
    addOpen (p, points);
    p.closeSubPath();
}

void addGear (juce::Path& p, juce::Point<float> c)
{
    // There are 48 points at 7.5-degree steps. Angle 0 points straight down, because sine drives x
    // and cosine drives y.
    for (int i = 0; i < 48; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * (float) i / 48.0f;
        // In each group of six points, two sit at radius 10 and four at 13, which gives 8 teeth.
        const float radius = (i % 6 == 0 || i % 6 == 5) ? 10.0f : 13.0f;
        const juce::Point<float> pt (c.x + radius * std::sin (a), c.y + radius * std::cos (a));
        if (i == 0)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
    }
    p.closeSubPath();
    // The centre ring of radius 4 is a separate subpath in the same path.
    p.addEllipse (c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f);
}

void addHeart (juce::Path& p, juce::Point<float> c)
{
    juce::Path heart;
    // The heart is drawn in a 20-unit box with its point at (10, 18) and its lobes reaching about
    // y = -1.
    heart.startNewSubPath (10.0f, 18.0f);
    heart.cubicTo (8.0f, 15.0f, 1.0f, 10.0f, 1.0f, 6.0f);
    heart.cubicTo (1.0f, -1.0f, 9.0f, -1.0f, 10.0f, 4.0f);
    heart.cubicTo (12.0f, -1.0f, 19.0f, -1.0f, 19.0f, 6.0f);
    heart.cubicTo (19.0f, 10.0f, 12.0f, 16.0f, 10.0f, 18.0f);
    heart.closeSubPath();
    // The shift puts box point (10, 9) on the centre, so the heart is centred on c.
    heart.applyTransform (juce::AffineTransform::translation (c.x - 10.0f, c.y - 9.0f));
    p.addPath (heart);
}
} // namespace

juce::Path outline (ButtonIcon icon, juce::Point<float> c)
{
    juce::Path p;
    switch (icon)
    {
        case ButtonIcon::previous:
            // The chevron points left, with its tip 3 units left of centre and arms 7 units above
            // and below.
            addOpen (p, { { c.x + 3.0f, c.y - 7.0f }, { c.x - 3.0f, c.y }, { c.x + 3.0f, c.y + 7.0f } });
            break;
        case ButtonIcon::next:
            addOpen (p, { { c.x - 3.0f, c.y - 7.0f }, { c.x + 3.0f, c.y }, { c.x - 3.0f, c.y + 7.0f } });
            break;
        case ButtonIcon::settings:
            addGear (p, c);
            break;
        case ButtonIcon::favorite:
            addHeart (p, c);
            break;
        case ButtonIcon::tuner: // a tuning fork
            // The prongs run down from y - 10 and are joined by a curve from (-10, -2) through
            // control point (-5, 5) to (0, -2). That curve bottoms out at y + 1.5.
            p.startNewSubPath (c.x - 10.0f, c.y - 10.0f);
            p.lineTo (c.x - 10.0f, c.y - 2.0f);
            p.quadraticTo (c.x - 5.0f, c.y + 5.0f, c.x, c.y - 2.0f);
            p.lineTo (c.x, c.y - 10.0f);
            // The handle starts at y + 2, just below where the curve bottoms out.
            p.startNewSubPath (c.x - 5.0f, c.y + 2.0f);
            p.lineTo (c.x - 5.0f, c.y + 11.0f);
            break;
        case ButtonIcon::tonePrompt: // a magnifier
            p.addEllipse (c.x - 10.0f, c.y - 8.0f, 12.0f, 12.0f);
            p.startNewSubPath (c.x, c.y + 3.0f);
            p.lineTo (c.x + 6.0f, c.y + 9.0f);
            break;
        case ButtonIcon::presetsFolder:
            // A folder with a tab rising to y - 8 at its left and a slanted right side.
            addClosed (p, { { c.x - 10.0f, c.y + 8.0f }, { c.x - 10.0f, c.y - 8.0f }, { c.x - 3.0f, c.y - 8.0f },
                            { c.x, c.y - 4.0f }, { c.x + 10.0f, c.y - 4.0f }, { c.x + 7.0f, c.y + 8.0f } });
            break;
        case ButtonIcon::allPresets: // a pick in a circle
            p.addEllipse (c.x - 10.0f, c.y - 10.0f, 20.0f, 20.0f);
            p.startNewSubPath (c.x - 5.0f, c.y + 5.0f);
            p.lineTo (c.x, c.y - 6.0f);
            p.lineTo (c.x + 5.0f, c.y + 5.0f);
            break;
        case ButtonIcon::soundBanks: // three stacked layers
            // The three rhombi are shifted 0, 5 and 10 units down, so together they span y - 11 to
            // y + 11.
            for (float k : { 0.0f, 5.0f, 10.0f })
                addClosed (p, { { c.x - 10.0f, c.y - 5.0f + k }, { c.x, c.y - 11.0f + k },
                                { c.x + 10.0f, c.y - 5.0f + k }, { c.x, c.y + 1.0f + k } });
            break;
        case ButtonIcon::favorites:
            // Two cubics run from the bottom point up to a notch at y - 6 and back, leaving an
            // open heart outline.
            p.startNewSubPath (c.x, c.y + 9.0f);
            p.cubicTo (c.x - 21.0f, c.y - 5.0f, c.x - 6.0f, c.y - 15.0f, c.x, c.y - 6.0f);
            p.cubicTo (c.x + 7.0f, c.y - 15.0f, c.x + 20.0f, c.y - 5.0f, c.x, c.y + 9.0f);
            break;
        case ButtonIcon::artistPresets: // a head and shoulders
            p.addEllipse (c.x - 5.0f, c.y - 11.0f, 10.0f, 10.0f);
            p.addRoundedRectangle (c.x - 9.0f, c.y + 2.0f, 18.0f, 10.0f, 4.0f);
            break;
        case ButtonIcon::myPresets: // a folder
            addClosed (p, { { c.x - 10.0f, c.y + 8.0f }, { c.x - 10.0f, c.y - 9.0f }, { c.x - 2.0f, c.y - 9.0f },
                            { c.x + 1.0f, c.y - 5.0f }, { c.x + 11.0f, c.y - 5.0f }, { c.x + 8.0f, c.y + 8.0f } });
            break;
        case ButtonIcon::recentlyUsed: // a clock
            p.addEllipse (c.x - 10.0f, c.y - 10.0f, 20.0f, 20.0f);
            p.startNewSubPath (c.x, c.y - 6.0f);
            p.lineTo (c.x, c.y);
            p.lineTo (c.x + 5.0f, c.y + 3.0f);
            break;
        // These kinds are drawn from the separate pieces that follow, so the path stays empty.
        case ButtonIcon::none:
        case ButtonIcon::advanced:
        case ButtonIcon::tapTempo:
        case ButtonIcon::playlistDot:
            break;
    }
    return p;
}

juce::Path dropDown (float width, float height)
{
    juce::Path p;
    // The chevron is 10 units wide, centred 22 units from the right edge, and its apex sits 10% of
    // the height below its ends. The combo box arrow in SuvelLook uses the same x positions.
    addOpen (p, { { width - 27.0f, 0.45f * height }, { width - 22.0f, 0.55f * height }, { width - 17.0f, 0.45f * height } });
    return p;
}

juce::Line<float> sliderTrack (juce::Point<float> c, int k)
{
    // k = 0, 1 and 2 put the tracks at x - 9, x and x + 9, each 24 units tall.
    const float x = c.x - 9.0f + 9.0f * (float) k;
    return { x, c.y - 12.0f, x, c.y + 12.0f };
}

juce::Rectangle<float> sliderKnob (juce::Point<float> c, int k)
{
    const float x = c.x - 9.0f + 9.0f * (float) k;
    // The middle knob sits low at y + 5; the outer two sit high at y - 4.
    const float y = k == 1 ? c.y + 5.0f : c.y - 4.0f;
    return { x - 3.0f, y - 3.0f, 6.0f, 6.0f };
}

// The ring is 32 units across, while the pad and the dot are 10 units across.
juce::Rectangle<float> tapRing (juce::Point<float> c)
{
    return { c.x - 16.0f, c.y - 16.0f, 32.0f, 32.0f };
}

juce::Rectangle<float> tapPad (juce::Point<float> c)
{
    return { c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f };
}

juce::Rectangle<float> dot (juce::Point<float> c)
{
    return { c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f };
}

} // namespace suvel::Icons
