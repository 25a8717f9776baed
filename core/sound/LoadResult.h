#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{

/** What a load or restore gave the user: whether it took, and the text to show (why it did not,
    or what was loaded; empty when there is nothing to say). */
struct LoadResult
{
    bool loaded = false;
    juce::String message;

    static LoadResult success (const juce::String& text = {}) { return { true, text }; }
    static LoadResult failure (const juce::String& text) { return { false, text }; }

    explicit operator bool() const noexcept { return loaded; }
};

} // namespace suvel
