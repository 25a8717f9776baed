/*
 * Stores a ButtonStyle in a component's property set and reads it back, so the look can recover a
 * button's style from the component alone.
 */
#include "editor/look/ButtonStyle.h"

namespace suvel
{

namespace
{
const juce::Identifier chromeProperty { "buttonChrome" };
const juce::Identifier iconProperty { "buttonIcon" };
const juce::Identifier compactProperty { "buttonCompact" };
const juce::Identifier markProperty { "buttonMark" };
} // namespace

void ButtonStyle::applyTo (juce::Component& component) const
{
    auto& props = component.getProperties();
    props.set (chromeProperty, (int) chrome);
    props.set (iconProperty, (int) icon);
    props.set (compactProperty, compact);
    // The colour is stored as a 64-bit integer because a 32-bit int var cannot hold ARGB values
    // with the top bit set; of casts it back to 32 bits.
    props.set (markProperty, (juce::int64) mark.getARGB());
}

ButtonStyle ButtonStyle::of (const juce::Component& component)
{
    const auto& props = component.getProperties();
    ButtonStyle style;
    style.chrome = (ButtonChrome) (int) props.getWithDefault (chromeProperty, (int) ButtonChrome::raised);
    style.icon = (ButtonIcon) (int) props.getWithDefault (iconProperty, (int) ButtonIcon::none);
    style.compact = (bool) props.getWithDefault (compactProperty, false);
    style.mark = juce::Colour ((juce::uint32) (juce::int64) props.getWithDefault (markProperty, (juce::int64) 0));
    return style;
}

} // namespace suvel
