#pragma once

#include "search/SearchResult.h"

#include <juce_core/juce_core.h>

namespace suvel
{

/** The status line before a description can be searched. */
extern const char* const describeSoundMessage;

/** The status line for a description over the length or line-break limit. */
extern const char* const descriptionTooLongMessage;

/** The status line for an accepted search result, with the understood concepts on a second line. */
juce::String searchStatusMessage (const SearchResult& result);

} // namespace suvel
