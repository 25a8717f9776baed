#pragma once

#include "editor/EditorServices.h"
#include "editor/look/ButtonStyle.h"
#include "editor/widgets/SuvelControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace suvel
{

/** The page widget factory: makes the widgets of one build with the look their maker names, places
    them on the 1600 x 900 design canvas and hands them to the owner list that the next build
    clears. A returned pointer stays valid until then. */
class PageCanvas
{
public:
    PageCanvas (const EditorServices&, juce::Component& content, std::vector<std::unique_ptr<juce::Component>>& widgets,
                int page);

    /** A text button in this style, named and with a tooltip after its text until its maker
        names it otherwise. */
    juce::TextButton* addPageButton (const juce::String& text, juce::Rectangle<int> bounds,
                                     std::function<void()> onClick, bool toggled, ButtonStyle style = {});

    /** A SuvelControl for the parameter at this registry position (a ParameterIndex name); nothing
        (and null) for a position outside the registry. */
    SuvelControl* addParameterControl (int parameterIndex, juce::Rectangle<int> bounds, bool compact);

    /** A label: "Georgia" at the size from 38 on, "Segoe UI" at 1.15 times the size below. */
    juce::Label* addCaption (const juce::String& text, juce::Rectangle<int> bounds, float size);

    /** Places a widget made by the page itself and hands it to the owner list. */
    template <typename ComponentType>
    ComponentType* adopt (std::unique_ptr<ComponentType> component, juce::Rectangle<int> bounds)
    {
        auto* raw = component.get();
        raw->setBounds (bounds);
        content.addAndMakeVisible (raw, -1);
        widgets.push_back (std::move (component));
        return raw;
    }

    /** The canvas: the editor's shared widgets are shown on it again by the pages that use them. */
    juce::Component& getContent() noexcept { return content; }

    const EditorServices& getServices() noexcept { return services; }
    int getPage() const noexcept { return page; }

private:
    EditorServices services;
    juce::Component& content;
    std::vector<std::unique_ptr<juce::Component>>& widgets;
    int page;
};

/** True when the processor's current preset exists and its id is among the favourites. */
bool isCurrentPresetFavorite (const Library&);

} // namespace suvel
