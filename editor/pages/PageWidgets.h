#pragma once

#include "core/processor/SuvelProcessor.h"
#include "editor/widgets/SuvelControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace suvel
{

/** Where the page widget factory puts what it makes: the design canvas, the owner list that the
    next rebuild clears, the processor and the page being built. */
struct PageCanvas
{
    SuvelProcessor& processor;
    juce::Component& content;
    std::vector<std::unique_ptr<juce::Component>>& widgets;
    int page;
};

/** True when the processor's current preset exists and its id is among the favourites. */
bool isCurrentPresetFavorite (const SuvelProcessor&);

/** A text button whose chrome, name, tooltip and colours follow from its text, its position and
    the page. The returned pointer stays valid until the next rebuild. */
juce::TextButton* addPageButton (PageCanvas&, const juce::String& text, juce::Rectangle<int> bounds,
                                 std::function<void()> onClick, bool toggled);

/** A SuvelControl for the parameter at this registry position (a ParameterIndex name); nothing (and
    null) for a position outside the registry. On the Modulation page the knob gets its diameter and
    accent and a few captions are shortened. */
SuvelControl* addParameterControl (PageCanvas&, int parameterIndex, juce::Rectangle<int> bounds, bool compact);

/** A label: "Georgia" at the size from 38 on, "Segoe UI" at 1.15 times the size below. */
juce::Label* addCaption (PageCanvas&, const juce::String& text, juce::Rectangle<int> bounds, float size);

} // namespace suvel
