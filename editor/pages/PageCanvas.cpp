/*
 * Makes page widgets for one build, each placed by adopt on the content component and owned by the
 * caller's widget list. It also answers whether the current preset is a favourite. The canvas
 * holds references to the content component and to that list, so it must not outlive them.
 */
#include "editor/pages/PageCanvas.h"

#include "base/parameters/ParameterIndex.h"
#include "editor/access/CaptionLabel.h"
#include "editor/access/ScreenReaderText.h"
#include "editor/look/SuvelLook.h"

namespace suvel
{

PageCanvas::PageCanvas (const EditorServices& p, juce::Component& c, std::vector<std::unique_ptr<juce::Component>>& w, int pageShown)
    : services (p), content (c), widgets (w), page (pageShown)
{
}

bool isCurrentPresetFavorite (const Library& library)
{
    const auto contents = library.getContents();
    const auto* list = contents.presets.getArray();
    // A missing preset list, or an index outside it such as a negative one, counts as not a
    // favourite before the list is indexed.
    if (list == nullptr || ! juce::isPositiveAndBelow (contents.current.index, list->size()))
        return false;

    return contents.favorites.contains (list->getReference (contents.current.index)["id"].toString());
}

juce::TextButton* PageCanvas::addPageButton (const juce::String& text, juce::Rectangle<int> bounds,
                                              std::function<void()> onClick, bool toggled, ButtonStyle style)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->setName (text);
    button->setTooltip (text);
    style.applyTo (*button);
    button->onClick = std::move (onClick);
    // The state is set without notification, so building a toggled button does not run onClick.
    button->setToggleState (toggled, juce::dontSendNotification);
    return adopt (std::move (button), bounds);
}

SuvelControl* PageCanvas::addParameterControl (int parameterIndex, juce::Rectangle<int> bounds, bool compact)
{
    if (! juce::isPositiveAndBelow (parameterIndex, numParameters))
        return nullptr;

    return adopt (std::make_unique<SuvelControl> (services, parameterIndex, compact), bounds);
}

juce::Label* PageCanvas::addCaption (const juce::String& text, juce::Rectangle<int> bounds, float size)
{
    auto label = std::make_unique<CaptionLabel>();
    label->setText (text, juce::dontSendNotification);
    // When spokenCaption changes the text, the label keeps the visible text and carries the spoken
    // form as its accessibility title.
    if (const auto spoken = spokenCaption (text); spoken != text)
        label->setTitle (spoken);
    label->setFont (size >= 38.0f ? displayFont (size) : uiFont (size));
    return adopt (std::move (label), bounds);
}

} // namespace suvel
