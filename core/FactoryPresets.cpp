#include "core/FactoryPresets.h"

namespace suvel
{

// The factory library is not embedded yet: an empty document with no presets.
juce::var loadFactoryPresets()
{
    auto* document = new juce::DynamicObject();
    document->setProperty ("presets", juce::Array<juce::var>());
    return juce::var (document);
}

} // namespace suvel
