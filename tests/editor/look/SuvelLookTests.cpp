/*
 * Checks the SuvelLook look-and-feel by its values and by pictures of what it draws. The first
 * tests read its palette, fonts, installed widget colours, knob sizes, slider layout and menu item
 * sizes directly. The later tests build a widget, draw it into an ARGB image through the look's
 * own draw methods, and judge the pixels with small helpers that count colours, compare images or
 * find the darkest brightness. ButtonPicture gathers one button's style and state, so a test
 * changes one field and redraws. SuvelLookButtonTest gives each such test a fresh look.
 */
#include "editor/look/SuvelLook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
using namespace suvel;

// The palette is pinned to exact ARGB words, so any change to a palette constant fails here.
// uiFont comes out taller than the size asked for (16 gives 18.4, a factor of 1.15), while
// displayFont keeps the size it is given (27 gives 27).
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

// Each row pairs a JUCE colour ID with the colour the look must register for it. The alpha-reduced
// accents are compared by exact Colour equality, so their alpha must match too.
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
    // findColour is asked of the look itself, with no component involved, so this reads what the
    // look installed. The hex ID is streamed so a failing row can be found.
    for (const auto& row : rows)
        EXPECT_EQ (look.findColour (row.id), row.colour) << std::hex << row.id;
}

TEST (SuvelLookTest, KnobDiameterFollowsStyleAndBounds)
{
    // Each row sets at most one property and expects a diameter. A plain knob in 60x90 gets 60 -
    // 18 = 42. With outputKnob in 150x244 the result is 150 - 18 = 132, while in 220x244 it stays
    // at 166, below 220 - 18 = 202. A diameter of 300 in 184x150 is cut to 150 - 18 = 132.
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
        // A fresh slider per row keeps one row's property from carrying into the next.
        juce::Slider slider;
        // A null property stands for a plain knob with no style set.
        if (row.property != nullptr)
            slider.getProperties().set (row.property, row.value);
        EXPECT_FLOAT_EQ (SuvelLook::knobDiameter (slider, row.w, row.h), row.expected)
            << (row.property != nullptr ? row.property : "plain") << " " << row.w << "x" << row.h;
    }
}

// With tempoField set there is no room for the track. The text box fills the 130x48 bounds less 1
// at each side and 5 at top and bottom: 130 - 2 = 128 wide and 48 - 10 = 38 high, placed at 1, 5.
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
    // Separator call. Its item gets a height of 8 regardless of the standard height of 20 passed
    // in. The width written here is not checked.
    look.getIdealPopupMenuItemSize ({}, true, 20, w, h);
    EXPECT_EQ (h, 8);
    // A short text item gets height 30, not the 20 passed, and width 180. The long name repeated
    // eight times must come out wider than 180, so 180 is not a fixed width for every item.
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
    // createSliderTextBox hands back a new label, which the unique_ptr owns and deletes.
    std::unique_ptr<juce::Label> label (look.createSliderTextBox (slider));
    // 19.55 is 17 × 1.15, the same ratio as 18.4 to 16 in the font test above.
    EXPECT_NEAR (label->getFont().getHeight(), 19.55f, 1.0e-3f);
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    // The label must carry an onEditorShow handler for when its text editor opens.
    EXPECT_TRUE (label->onEditorShow != nullptr);
}

//==============================================================================
// Pictures of single widgets drawn by the look, and what a person sees in them.

bool near (juce::Colour a, juce::Colour b, int tolerance = 24)
{
    // The first colour must be nearly opaque (alpha above 200), so transparent pixels never match.
    // Then each colour channel must lie within the tolerance. The alpha of b is ignored, so the
    // order of arguments matters.
    return a.getAlpha() > 200 && std::abs (a.getRed() - b.getRed()) <= tolerance
        && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Counts pixels across the whole image that near accepts. Tests use it both to ask whether a
// colour appears at all and roughly how much of it does.
int countNear (const juce::Image& image, juce::Colour colour, int tolerance = 24)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return count;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Images of different bounds never match. Otherwise the first pixel whose colour differs ends
    // the scan.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** The darkest pixel's brightness: how strongly a dark text stands out. */
float darkest (const juce::Image& image)
{
    // Starting at 1, the brightest value, an image with nothing darker reports 1.
    // getPerceivedBrightness reads only the colour channels, so a cleared transparent pixel reads
    // as black; tests that use this helper fill a backdrop first.
    float least = 1.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            least = juce::jmin (least, image.getPixelAt (x, y).getPerceivedBrightness());
    return least;
}

/** A text button in one style and state, drawn by the look as the button would draw itself. */
struct ButtonPicture
{
    // Written onto the button through applyTo before drawing, so the look reads it back from the
    // button.
    ButtonStyle style;
    juce::String text = "Save";
    // highlighted and down are never set on the button; they go straight into the draw calls as
    // the mouse state.
    bool on = false, highlighted = false, down = false, enabled = true;
    // Moves the button within its parent only. The image is always width by height, so a look that
    // ignores placement draws the same pixels wherever the button stands.
    juce::Point<int> position {};
    // Left transparent by default, so pixels the look does not paint keep alpha 0, which several
    // tests read.
    juce::Colour backdrop = juce::Colours::transparentBlack;
    // Runs after style, bounds and state are set and before drawing, for settings such as the
    // button's own colours.
    std::function<void (juce::TextButton&)> prepare = nullptr;

    // Tests place their probe points by these sizes, for example the middle row at height / 2 =
    // 22.
    static constexpr int width = 120, height = 44;

    juce::Image draw (SuvelLook& look) const
    {
        juce::TextButton button (text);
        // The look is attached so lookups through the button resolve to it, and it is detached
        // again before the button goes out of scope.
        button.setLookAndFeel (&look);
        style.applyTo (button);
        button.setBounds (position.x, position.y, width, height);
        button.setToggleState (on, juce::dontSendNotification);
        button.setEnabled (enabled);
        if (prepare != nullptr)
            prepare (button);

        // The third argument clears the image, so it starts fully transparent.
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            // The Graphics lives in its own block, so it is gone before the image is returned.
            juce::Graphics g (image);
            g.fillAll (backdrop);
            // The empty colour is the background colour argument. Background is drawn before text,
            // in the order the button paints itself.
            look.drawButtonBackground (g, button, {}, highlighted, down);
            look.drawButtonText (g, button, highlighted, down);
        }
        button.setLookAndFeel (nullptr);
        return image;
    }
};

const char* nameOf (ButtonChrome chrome)
{
    // Indexed by the enum's integer value, so the names must stay in the enum's order. They are
    // used only for failure messages.
    const char* const names[] = { "raised", "segment", "sidebar", "pedal", "nav", "footer", "presetName" };
    return names[(int) chrome];
}

const ButtonChrome everyChrome[] = { ButtonChrome::raised, ButtonChrome::segment, ButtonChrome::sidebar, ButtonChrome::pedal,
                                     ButtonChrome::nav, ButtonChrome::footer, ButtonChrome::presetName };

// Each TEST_F gets its own look, so colours set in one test cannot reach another.
struct SuvelLookButtonTest : public ::testing::Test
{
    SuvelLook look;
    juce::Image draw (const ButtonPicture& picture) { return picture.draw (look); }
};

// applyTo writes the style into the button's properties and ButtonStyle::of reads it back. A
// button that was never styled reads as the default style, whose chrome is raised.
TEST_F (SuvelLookButtonTest, StyleSurvivesTheTripThroughTheButtonsProperties)
{
    const ButtonStyle styles[] = {
        {},
        { ButtonChrome::segment, ButtonIcon::none, true },
        { ButtonChrome::sidebar, ButtonIcon::playlistDot, false, juce::Colour (0xff547da7) },
        { ButtonChrome::footer, ButtonIcon::tapTempo },
        { ButtonChrome::presetName },
    };
    for (const auto& style : styles)
    {
        juce::TextButton button;
        style.applyTo (button);
        EXPECT_EQ (ButtonStyle::of (button), style) << nameOf (style.chrome);
    }

    juce::TextButton unstyled;
    EXPECT_EQ (ButtonStyle::of (unstyled), ButtonStyle {});
    EXPECT_EQ (ButtonStyle::of (unstyled).chrome, ButtonChrome::raised);
}

TEST_F (SuvelLookButtonTest, EveryChromeShowsWhetherItIsOn)
{
    for (auto chrome : everyChrome)
    {
        if (chrome == ButtonChrome::presetName)
            continue; // the preset name is never a toggle
        // Only the toggle state differs between the two pictures, so any pixel difference is the
        // on marking.
        ButtonPicture picture { { chrome } };
        const auto off = draw (picture);
        picture.on = true;
        EXPECT_FALSE (samePixels (off, draw (picture))) << nameOf (chrome);
    }
}

TEST_F (SuvelLookButtonTest, FlatChromesLeaveTheirFaceToTheArtwork)
{
    struct Row { ButtonChrome chrome; bool paintsFace; };
    const Row rows[] = {
        { ButtonChrome::raised, true }, { ButtonChrome::segment, true }, { ButtonChrome::presetName, true },
        { ButtonChrome::sidebar, false }, { ButtonChrome::pedal, false }, { ButtonChrome::nav, false }, { ButtonChrome::footer, false },
    };
    for (const auto& row : rows)
    {
        // Point 6, 22 lies on the face near the left edge. Chromes that paint a face make it fully
        // opaque; the others leave the transparent backdrop there.
        const auto face = draw ({ { row.chrome } }).getPixelAt (6, ButtonPicture::height / 2);
        EXPECT_EQ (face.getAlpha(), row.paintsFace ? 255 : 0) << nameOf (row.chrome);
    }
}

TEST_F (SuvelLookButtonTest, ChosenFlatButtonIsMarkedInItsChromesColour)
{
    constexpr int w = ButtonPicture::width, h = ButtonPicture::height;
    struct Row { ButtonChrome chrome; juce::Point<int> mark; juce::Colour colour; };
    // With a 120x44 button, the underline probe is at 60, 41 and the sidebar bar probe at 3, 22.
    // Each must be transparent when off and within 40 of the row's colour when on.
    const Row rows[] = {
        { ButtonChrome::nav, { w / 2, h - 3 }, Palette::accent },       // a line under it
        { ButtonChrome::footer, { w / 2, h - 3 }, Palette::accent },
        { ButtonChrome::sidebar, { 3, h / 2 }, Palette::accent },       // a bar at its left
        { ButtonChrome::pedal, { w / 2, h - 3 }, juce::Colour (0xffd4a96e) },
    };
    for (const auto& row : rows)
    {
        ButtonPicture picture { { row.chrome } };
        EXPECT_EQ (draw (picture).getPixelAt (row.mark.x, row.mark.y).getAlpha(), 0) << nameOf (row.chrome);
        picture.on = true;
        EXPECT_TRUE (near (draw (picture).getPixelAt (row.mark.x, row.mark.y), row.colour, 40)) << nameOf (row.chrome);
    }
}

TEST_F (SuvelLookButtonTest, RaisedButtonTurnsCopperWhenOnAndDarkensWhenPressed)
{
    // down also sets highlighted, as a real mouse press would. The probe at 8, 22 samples the
    // face.
    const auto faceOf = [this] (bool on, bool down) {
        ButtonPicture picture;
        picture.on = on;
        picture.highlighted = picture.down = down;
        return draw (picture).getPixelAt (8, ButtonPicture::height / 2);
    };
    EXPECT_GT (faceOf (false, false).getPerceivedBrightness(), 0.85f);
    const auto copper = faceOf (true, false);
    EXPECT_LT (copper.getPerceivedBrightness(), 0.55f);
    // Red exceeding blue by more than 40 is how the test recognises copper.
    EXPECT_GT (copper.getRed(), copper.getBlue() + 40);
    EXPECT_LT (faceOf (true, true).getPerceivedBrightness(), copper.getPerceivedBrightness());
    EXPECT_LT (faceOf (false, true).getPerceivedBrightness(), faceOf (false, false).getPerceivedBrightness());
}

TEST_F (SuvelLookButtonTest, DisabledTextIsDimmed)
{
    for (auto chrome : { ButtonChrome::raised, ButtonChrome::segment, ButtonChrome::nav, ButtonChrome::footer })
    {
        ButtonPicture picture { { chrome } };
        // Filling the backdrop makes darkest measure the text rather than transparent pixels.
        // Enabled text must be darker than 0.25, and disabled text at least 0.2 brighter than
        // that.
        picture.backdrop = Palette::background;
        const float enabled = darkest (draw (picture));
        picture.enabled = false;
        const float disabled = darkest (draw (picture));
        EXPECT_LT (enabled, 0.25f) << nameOf (chrome);
        EXPECT_GT (disabled, enabled + 0.2f) << nameOf (chrome);
    }
}

TEST_F (SuvelLookButtonTest, OnTextOfFlatAndSegmentButtonsIsTheAccent)
{
    for (auto chrome : { ButtonChrome::segment, ButtonChrome::nav, ButtonChrome::footer })
    {
        ButtonPicture picture { { chrome } };
        // With tolerance 12, no accent pixel may appear while the button is off.
        EXPECT_EQ (countNear (draw (picture), Palette::accent, 12), 0) << nameOf (chrome);
        picture.on = true;
        auto image = draw (picture);
        // The bottom four rows hold the underline of nav and footer buttons. Clearing them means
        // the accent pixels still counted must come from the text.
        image.clear ({ 0, ButtonPicture::height - 4, ButtonPicture::width, 4 }); // leave the underline out
        EXPECT_GT (countNear (image, Palette::accent, 12), 10) << nameOf (chrome);
    }
}

TEST_F (SuvelLookButtonTest, IconsTakeThePlaceOfTheText)
{
    const ButtonStyle styles[] = {
        { ButtonChrome::nav, ButtonIcon::previous }, { ButtonChrome::nav, ButtonIcon::next },
        { ButtonChrome::nav, ButtonIcon::settings }, { ButtonChrome::nav, ButtonIcon::favorite },
        { ButtonChrome::raised, ButtonIcon::advanced }, { ButtonChrome::footer, ButtonIcon::tapTempo },
    };
    std::vector<juce::Image> pictures;
    for (const auto& style : styles)
    {
        // Each icon must draw the same picture whatever the text, differ from its own style with
        // no icon, and differ from every icon drawn before it in this list.
        ButtonPicture picture { style, "<" };
        const auto image = draw (picture);
        picture.text = "Settings";
        EXPECT_TRUE (samePixels (image, draw (picture))) << (int) style.icon;
        picture.style.icon = ButtonIcon::none;
        EXPECT_FALSE (samePixels (image, draw (picture))) << (int) style.icon << ": an icon is drawn";

        for (const auto& other : pictures)
            EXPECT_FALSE (samePixels (image, other)) << (int) style.icon << " looks like another icon";
        pictures.push_back (image);
    }
}

TEST_F (SuvelLookButtonTest, EachLibraryViewAndFooterIconIsItsOwnPicture)
{
    struct Row { ButtonChrome chrome; std::initializer_list<ButtonIcon> icons; };
    const Row rows[] = {
        { ButtonChrome::sidebar, { ButtonIcon::allPresets, ButtonIcon::soundBanks, ButtonIcon::favorites, ButtonIcon::artistPresets,
                                   ButtonIcon::myPresets, ButtonIcon::recentlyUsed, ButtonIcon::playlistDot, ButtonIcon::none } },
        { ButtonChrome::footer, { ButtonIcon::tuner, ButtonIcon::tonePrompt, ButtonIcon::presetsFolder, ButtonIcon::none } },
    };
    for (const auto& row : rows)
    {
        std::vector<juce::Image> pictures;
        for (auto icon : row.icons)
        {
            // A red mark colour is given to every icon, so playlistDot has a mark to draw. Within
            // a chrome, each icon, including none, must differ from all earlier ones.
            const auto image = draw ({ { row.chrome, icon, false, juce::Colour (0xffd95045) }, "Blues" });
            for (const auto& other : pictures)
                EXPECT_FALSE (samePixels (image, other)) << nameOf (row.chrome) << " icon " << (int) icon;
            pictures.push_back (image);
        }
    }
}

TEST_F (SuvelLookButtonTest, LookDoesNotDependOnWhereTheButtonStandsOrWhatItSays)
{
    // Places where buttons of other looks stand on the pages.
    const juce::Point<int> places[] = { { 18, 120 }, { 18, 538 }, { 1045, 25 }, { 500, 834 }, { 198, 365 } };
    for (auto chrome : everyChrome)
    {
        ButtonPicture picture { { chrome } };
        const auto atOrigin = draw (picture);
        // Every position must give the very pixels drawn at the origin.
        for (auto place : places)
        {
            picture.position = place;
            EXPECT_TRUE (samePixels (atOrigin, draw (picture))) << nameOf (chrome) << " at " << place.x << ", " << place.y;
        }
    }

    // Texts that once chose a picture of their own draw as texts in the chrome that had the picture.
    struct Row { const char* text; ButtonStyle pictured; };
    const Row rows[] = {
        { "Advanced", { ButtonChrome::raised, ButtonIcon::advanced } }, { "Settings", { ButtonChrome::nav, ButtonIcon::settings } },
        { "<", { ButtonChrome::nav, ButtonIcon::previous } },           { "Tap", { ButtonChrome::footer, ButtonIcon::tapTempo } },
        { "Tuner", { ButtonChrome::footer, ButtonIcon::tuner } },        { "Presets  >", { ButtonChrome::footer, ButtonIcon::presetsFolder } },
        { "Favorites", { ButtonChrome::sidebar, ButtonIcon::favorites } },
    };
    for (const auto& row : rows)
    {
        const auto pictured = draw ({ row.pictured, row.text });
        // The text alone must not bring back the picture: the same chrome with an icon and without
        // one must draw differently for that text.
        EXPECT_FALSE (samePixels (pictured, draw ({ { row.pictured.chrome }, row.text }))) << row.text;
    }
}

TEST_F (SuvelLookButtonTest, PlaylistDotTakesItsMarkColour)
{
    for (auto mark : { juce::Colour (0xffd95045), juce::Colour (0xff547da7) })
    {
        const auto image = draw ({ { ButtonChrome::sidebar, ButtonIcon::playlistDot, false, mark }, "Blues" });
        // At 22, 22 the pixel must equal the mark exactly, so the dot is drawn opaque there.
        EXPECT_EQ (image.getPixelAt (22, ButtonPicture::height / 2), mark);
    }
}

TEST_F (SuvelLookButtonTest, HeartFillsForAFavourite)
{
    ButtonPicture picture { { ButtonChrome::nav, ButtonIcon::favorite } };
    const juce::Point<int> centre (ButtonPicture::width / 2, ButtonPicture::height / 2);
    // When off, the heart's centre stays transparent; when on, it must be within 4 of the accent.
    EXPECT_EQ (draw (picture).getPixelAt (centre.x, centre.y).getAlpha(), 0);
    picture.on = true;
    EXPECT_TRUE (near (draw (picture).getPixelAt (centre.x, centre.y), Palette::accent, 4));
}

TEST_F (SuvelLookButtonTest, PedalNameTakesTheColourItsPageGives)
{
    const juce::Colour off (0xff2060c0), on (0xff20a040);
    ButtonPicture picture { { ButtonChrome::pedal }, "GATE" };
    // The colours are set on the button itself, as a page would. The look must take the off colour
    // when off and the on colour when on.
    picture.prepare = [off, on] (juce::TextButton& b)
    {
        b.setColour (juce::TextButton::textColourOffId, off);
        b.setColour (juce::TextButton::textColourOnId, on);
    };
    EXPECT_GT (countNear (draw (picture), off, 8), 10);
    EXPECT_EQ (countNear (draw (picture), on, 8), 0);
    picture.on = true;
    EXPECT_GT (countNear (draw (picture), on, 8), 10);
}

TEST_F (SuvelLookButtonTest, MouseOverLightsTheFlatButtons)
{
    struct Row { ButtonStyle style; bool iconTurnsAccent; };
    const Row rows[] = {
        { { ButtonChrome::nav, ButtonIcon::settings }, true },
        { { ButtonChrome::footer, ButtonIcon::tuner }, true },
        { { ButtonChrome::sidebar, ButtonIcon::favorites }, true },
        { { ButtonChrome::nav }, false },
    };
    for (const auto& row : rows)
    {
        // Hovering must change every row's picture. For rows with an icon, the accent count must
        // also rise by more than 10. The plain nav row only has to change.
        ButtonPicture picture { row.style, "Blues" };
        const auto plain = draw (picture);
        picture.highlighted = true;
        const auto lit = draw (picture);
        EXPECT_FALSE (samePixels (plain, lit)) << nameOf (row.style.chrome);
        if (row.iconTurnsAccent)
        {
            EXPECT_GT (countNear (lit, Palette::accent, 12), countNear (plain, Palette::accent, 12) + 10) << nameOf (row.style.chrome);
        }
    }
}

TEST_F (SuvelLookButtonTest, CompactSegmentsSetTheirTextSmaller)
{
    juce::TextButton button ("Internal");
    ButtonStyle { ButtonChrome::segment }.applyTo (button);
    const float regular = look.getTextButtonFont (button, 40).getHeight();
    // The third field is the compact flag. Asked at the same button height of 40, the compact
    // segment's font must be smaller.
    ButtonStyle { ButtonChrome::segment, ButtonIcon::none, true }.applyTo (button);
    EXPECT_LT (look.getTextButtonFont (button, 40).getHeight(), regular);
}

//==============================================================================
/** A knob at its full value, drawn by the look with one style property set. */
juce::Image drawKnob (SuvelLook& look, const char* property)
{
    // No text box, so only the knob is drawn. Only the property, set to true, differs between
    // calls.
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    if (property != nullptr)
        slider.getProperties().set (property, true);
    juce::Image image (juce::Image::ARGB, 220, 220, true);
    juce::Graphics g (image);
    // A slider position of 1 is the full value, so any arc runs the whole way from 1.25π to 2.75π,
    // a sweep of 1.5π.
    look.drawRotarySlider (g, 0, 0, 220, 220, 1.0f, 1.25f * juce::MathConstants<float>::pi,
                           2.75f * juce::MathConstants<float>::pi, slider);
    return image;
}

TEST (SuvelLookTest, KnobArcShowsTheValueInTheStylesColour)
{
    const juce::Colour green (0xff637d43);
    SuvelLook look;
    struct Row { const char* property; int accentArc, greenArc; };
    const Row rows[] = {
        { nullptr, 1, 0 },          // the copper arc
        { "coolAccent", 0, 1 },     // the modulation console's green
        { "pedalKnob", 0, 0 },      // a pedal's knob has no arc and no ticks
    };
    for (const auto& row : rows)
    {
        const auto image = drawKnob (look, row.property);
        const char* name = row.property != nullptr ? row.property : "plain";
        // More than 50 pixels within 16 of a colour counts as an arc of that colour. Each row
        // states exactly which arc colours must appear.
        EXPECT_EQ (countNear (image, Palette::accent, 16) > 50, row.accentArc == 1) << name;
        EXPECT_EQ (countNear (image, green, 16) > 50, row.greenArc == 1) << name;
    }
}

TEST (SuvelLookTest, MetalKnobsAreBrassAndPlainOnesPaper)
{
    SuvelLook look;
    // The cast gives the null entry the same type as the strings. metal comes out true for
    // pedalKnob and outputKnob only.
    for (const char* property : { "pedalKnob", "outputKnob", "largeKnob", (const char*) nullptr })
    {
        const bool metal = property != nullptr && juce::String (property) != "largeKnob";
        const auto face = drawKnob (look, property).getPixelAt (110, 125); // below the pointer's path at full value
        // Red exceeding blue by more than 40 counts as brass. Anything less counts as paper.
        EXPECT_EQ (face.getRed() - face.getBlue() > 40, metal) << (property != nullptr ? property : "plain");
    }
}

TEST (SuvelLookTest, SwitchesShowTheirState)
{
    SuvelLook look;
    // Each call draws a fresh 128x55 toggle in one of the four combinations of footswitch and
    // state.
    const auto drawSwitch = [&look] (bool footswitch, bool on) {
        juce::ToggleButton toggle;
        toggle.setBounds (0, 0, 128, 55);
        toggle.getProperties().set (ControlStyle::footswitch, footswitch);
        toggle.setToggleState (on, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 128, 55, true);
        juce::Graphics g (image);
        look.drawToggleButton (g, toggle, false, false);
        return image;
    };

    // The slide switch: a copper track when on, its thumb at the right.
    EXPECT_EQ (countNear (drawSwitch (false, false), Palette::accent, 16), 0);
    EXPECT_GT (countNear (drawSwitch (false, true), Palette::accent, 16), 20);
    // Point 33, 27 lies left of centre on the middle row. It must read brighter than 0.8 when on
    // and not when off.
    EXPECT_GT (drawSwitch (false, true).getPixelAt (33, 27).getPerceivedBrightness(), 0.8f);
    EXPECT_LT (drawSwitch (false, false).getPixelAt (33, 27).getPerceivedBrightness(), 0.8f);

    // The footswitch: an opaque disc, lit by a warmer ring when on.
    for (bool on : { false, true })
        EXPECT_EQ (drawSwitch (true, on).getPixelAt (64, 27).getAlpha(), 255) << on;
    EXPECT_FALSE (samePixels (drawSwitch (true, false), drawSwitch (true, true)));
}
} // namespace
