#pragma once

#include "search/ToneIntent.h"

#include <vector>

namespace suvel
{
/** One ranked preset of a tone search. */
struct SearchMatch
{
    /** Position in the preset list the search index was built from. */
    int presetIndex = -1;
    juce::String id;
    juce::String name;
    int presetRevision = 1;

    /** 0..1 rounded to 6 decimals; 1 for an exact name match. */
    double score = 0.0;
    bool exactName = false;

    /** Agreeing dimensions, then satisfied feature requirements. */
    juce::StringArray reasons;

    /** Dimensions that disagree with the targets. */
    juce::StringArray differences;

    /** Whether the preset is still the one this match was ranked from: the same id and revision. */
    bool stillNames (const juce::var& preset) const;
};

/** The revision a preset record carries; 1 when it has none. */
int presetRevisionOf (const juce::var& preset);

/** The outcome of one tone search, handed by value to whoever asked. */
struct SearchResult
{
    /** "Results", "LowConfidence", "NoMatch", "Clarification", "Invalid" or "Empty". */
    juce::String status;

    /** "Strong", "Related", "Exploratory", or empty when nothing matched. */
    juce::String tier;

    ToneIntent intent;

    /** At most 20, best first. */
    std::vector<SearchMatch> matches;

    /** Number of matches before the cut to 20. */
    int totalMatches = 0;
};
} // namespace suvel
