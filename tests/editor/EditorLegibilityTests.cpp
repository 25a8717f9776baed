#include "OpenEditor.h"
#include "TestSupport.h"

#include "editor/SuvelEditor.h"

#include <algorithm>
#include <cmath>

// Every text that the editor writes straight onto its artwork (captions, values, pedal names,
// flat header, footer and sidebar buttons) must stand out from the picture under it.
namespace
{
using namespace suvel;

double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

bool shownWithin (const juce::Component& c, const juce::Component& root)
{
    for (auto* p = &c; p != nullptr && p != &root; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return c.isEnabled(); // a disabled control is drawn faded on purpose
}

/** The texts drawn without a background of their own, with what they say. */
void collectFlatTexts (juce::Component& c, std::vector<std::pair<juce::Component*, juce::String>>& out)
{
    if (auto* label = dynamic_cast<juce::Label*> (&c))
    {
        // A combo box draws its text on its own face, not on the artwork.
        if (label->getText().isNotEmpty() && dynamic_cast<juce::ComboBox*> (label->getParentComponent()) == nullptr)
            out.emplace_back (label, label->getText());
    }
    else if (auto* button = dynamic_cast<juce::TextButton*> (&c))
    {
        const auto chrome = ButtonStyle::of (*button).chrome;
        if (chrome == ButtonChrome::pedal || chrome == ButtonChrome::nav || chrome == ButtonChrome::footer
            || chrome == ButtonChrome::sidebar)
            out.emplace_back (button, button->getButtonText());
    }

    for (auto* child : c.getChildren())
        collectFlatTexts (*child, out);
}

struct EditorLegibilityTest : public suvel::test::ProcessorFixture
{
    std::unique_ptr<SuvelEditor> editor = suvel::test::openEditor (*processor);

    /** The median contrast between a text's solid pixels and the editor's own painting under them. */
    double contrastOnBackdrop (juce::Component& text, const juce::Image& backdrop) const
    {
        const auto area = editor->getLocalArea (&text, text.getLocalBounds());
        const auto alone = text.createComponentSnapshot (text.getLocalBounds(), false, 1.0f);

        std::vector<double> ratios;
        for (int y = 0; y < alone.getHeight(); ++y)
            for (int x = 0; x < alone.getWidth(); ++x)
            {
                const auto ink = alone.getPixelAt (x, y);
                const int bx = area.getX() + x, by = area.getY() + y;
                if (ink.getFloatAlpha() >= 0.75f && backdrop.getBounds().contains (bx, by))
                    ratios.push_back (contrast (ink, backdrop.getPixelAt (bx, by)));
            }
        if (ratios.empty())
            return 0.0;
        std::nth_element (ratios.begin(), ratios.begin() + (long) ratios.size() / 2, ratios.end());
        return ratios[ratios.size() / 2];
    }
};

TEST_F (EditorLegibilityTest, EveryFlatTextStandsOutFromTheArtworkUnderIt)
{
    // A full list of playlists reaches down over the library sidebar's picture.
    for (int k = 0; k < 8 && processor->getLibrary().addPlaylist ("Playlist " + juce::String (k + 1)); ++k) {}
    ASSERT_EQ (processor->getLibrary().getPlaylists().size(), 8);

    editor->setSize (1600, 900);
    editor->tick(); // copies the artwork; at this size the canvas is drawn unscaled

    // Below 3:1 a text is hard to read (a caption on a dark knob ring, dark ink on a dark pedal
    // plate); the palette's inks on its paper reach 6:1.
    constexpr double minimumContrast = 3.0;

    for (int page = 0; page < EditorPage::count; ++page)
    {
        editor->setPage (page);

        juce::Image backdrop (juce::Image::RGB, 1600, 900, true);
        {
            juce::Graphics g (backdrop);
            editor->paint (g);
        }

        std::vector<std::pair<juce::Component*, juce::String>> texts;
        collectFlatTexts (*editor, texts);
        ASSERT_GT (texts.size(), 10u) << "page " << page;

        for (auto& [component, words] : texts)
        {
            if (! shownWithin (*component, *editor) || component->getLocalBounds().isEmpty())
                continue;
            const double ratio = contrastOnBackdrop (*component, backdrop);
            EXPECT_GE (ratio, minimumContrast) << "\"" << words << "\" on page " << page << " at "
                                               << editor->getLocalArea (component, component->getLocalBounds()).toString();
        }
    }
}
} // namespace
