/*
 * Builds a titled card whose body is a vertically scrolling grid of full-size parameter controls,
 * one for each host parameter whose registry id begins with any of the given prefixes. The
 * controls are created once, in registry order, and owned by the controls vector. resized then
 * lays them out three to a row on the viewport's content component. Close only hides the card.
 */
#include "editor/widgets/AdvancedControls.h"

#include "editor/look/SuvelLook.h"

namespace suvel
{

AdvancedControls::AdvancedControls (const EditorServices& services, const juce::StringArray& idPrefixes)
{
    setName ("Advanced controls panel");

    addAndMakeVisible (title);
    title.setText ("Fine-tune your sound", juce::dontSendNotification);
    title.setFont (displayFont (27.0f));

    addAndMakeVisible (closeButton);
    closeButton.setButtonText ("Close");
    ButtonStyle { ButtonChrome::nav }.applyTo (closeButton);
    closeButton.onClick = [this] { onAdvancedCloseClicked(); };

    addAndMakeVisible (viewport);
    // The content component is a member, so false keeps the viewport from deleting it.
    viewport.setViewedComponent (&content, false);
    // Only the vertical bar is shown; the grid is sized to the viewport's width, so it has nothing
    // to scroll sideways.
    viewport.setScrollBarsShown (true, false, false, false);

    const auto& registry = parameterRegistry();
    for (int i = 0; i < (int) registry.size(); ++i)
    {
        const auto& entry = registry[(size_t) i];
        if (! isHostParameter (i))
            continue;

        for (const auto& prefix : idPrefixes)
        {
            if (entry.id.startsWith (prefix))
            {
                auto control = std::make_unique<SuvelControl> (services, i, false);
                content.addAndMakeVisible (*control);
                controls.push_back (std::move (control));
                // Stopping at the first matching prefix keeps a parameter that matches two
                // prefixes from getting two controls.
                break;
            }
        }
    }
}

void AdvancedControls::onAdvancedCloseClicked()
{
    setVisible (false);
}

void AdvancedControls::resized()
{
    const int w = getWidth(), h = getHeight();
    title.setBounds (24, 14, w - 140, 45);
    closeButton.setBounds (w - 98, 18, 78, 36);
    viewport.setBounds (16, 76, w - 32, h - 94);

    // 18 px are left for the vertical scroll bar, and each of the three columns takes a third: a
    // 600 px viewport gives a 582 px grid and 194 px columns.
    const int a = viewport.getWidth() - 18;
    const int column = a / 3;
    const int n = (int) controls.size();
    // Rows are rounded up, so 7 controls need (7 + 2) / 3 = 3 rows of 180 px, 540 px in all.
    content.setSize (a, ((n + 2) / 3) * 180);

    for (int i = 0; i < n; ++i)
        controls[(size_t) i]->setBounds (column * (i % 3), 180 * (i / 3), column - 8, 174);
}

void AdvancedControls::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (Palette::surface);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 14.0f);
    g.setColour (Palette::border);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 14.0f, 1.0f);
    g.drawHorizontalLine (66, 24.0f, w - 24.0f);
}

} // namespace suvel
