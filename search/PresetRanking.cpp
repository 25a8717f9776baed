/*
 * Ranks presets against a parsed intent. Search returns at once unless the parse succeeded and the
 * scope is known. Each preset then passes the availability, scope, favourite, category,
 * excluded-bank and feature filters before it is scored. The score mixes profile closeness (0.7),
 * bank membership (0.2) and text-key overlap (0.1), and divides by the weights of the parts that
 * apply; an exact name scores 1. Matches of at least 0.35 are sorted, given a tier and status, and
 * cut to 20.
 */
#include "search/ToneSearch.h"

#include "search/SearchKeys.h"
#include "search/TextFolding.h"

#include <algorithm>
#include <vector>

namespace suvel
{
namespace
{
constexpr double scoreFloor = 0.35;
constexpr double confidentCoverage = 0.35;
// A dimension whose rounded distance is 0.25 or less is a reason; a larger one is a difference.
constexpr double agreeingDistance = 0.25;
constexpr double profileWeight = 0.7;
constexpr double bankWeight = 0.2;
constexpr double textWeight = 0.1;
// Score when no part applies: for concepts that set only feature rules, text is not scored either,
// so any preset passing the filters gets 0.75.
constexpr double scoreWithoutParts = 0.75;
constexpr size_t maxMatches = 20;

bool isKnownScope (const juce::String& scope)
{
    return scope == "Installed" || scope == "Factory" || scope == "My Presets" || scope == "Favorites";
}

// Identifiers go through the global string pool, so the names of one search
// are looked up there once, not once per preset.
std::vector<juce::Identifier> identifiersOf (const std::set<juce::String>& names)
{
    std::vector<juce::Identifier> ids;
    for (const auto& name : names)
        if (name.isNotEmpty())
            ids.emplace_back (name);
    return ids;
}

bool hasProperty (const juce::var& object, const juce::Identifier& key)
{
    const auto* dynamicObject = object.getDynamicObject();
    return dynamicObject != nullptr && dynamicObject->hasProperty (key);
}
} // namespace

int presetRevisionOf (const juce::var& preset)
{
    return hasProperty (preset, searchKeys::presetRevision) ? (int) preset[searchKeys::presetRevision] : 1;
}

bool SearchMatch::stillNames (const juce::var& preset) const
{
    return preset[searchKeys::id].toString() == id && presetRevisionOf (preset) == presetRevision;
}

// Exact-name matches come first whatever their score; the id tiebreak makes the order total, so
// equal scores sort the same way each time.
bool matchOrder (const SearchMatch& a, const SearchMatch& b)
{
    if (a.exactName != b.exactName)
        return a.exactName;
    if (a.score != b.score)
        return a.score > b.score;
    return a.id < b.id;
}

SearchResult ToneSearch::search (const juce::String& prompt,
                                 const juce::String& scope,
                                 const juce::StringArray& categories,
                                 const juce::StringArray& favourites,
                                 const juce::StringArray& tags) const
{
    SearchResult result;
    result.intent = parsePrompt (prompt, tags);
    result.status = result.intent.status;

    if (result.status != "Parsed")
        return result;

    if (! isKnownScope (scope))
    {
        result.status = "Invalid";
        return result;
    }

    const auto& intent = result.intent;
    const auto foldedPrompt = foldText (prompt.trim());
    // Text overlap is left out of the score when there are no query keys, or when the intent has
    // concepts but neither targets nor banks.
    const bool usesText = ! intent.queryKeys.empty()
                       && ! (! intent.concepts.isEmpty() && intent.targets.empty() && intent.banks.empty());
    bool textSeen = false;

    const auto required = identifiersOf (intent.requiredFeatures);
    const auto forbidden = identifiersOf (intent.forbiddenFeatures);
    // A required feature without a name can never be on.
    const bool requiredAllNamed = required.size() == intent.requiredFeatures.size();

    std::vector<juce::Identifier> dimensionIds;
    for (const auto& target : intent.targets)
        dimensionIds.push_back (target.first.isNotEmpty() ? juce::Identifier (target.first) : juce::Identifier());

    const auto* presets = presetSnapshot.getArray();
    const int count = presets != nullptr ? std::min (presets->size(), (int) presetKeys.size()) : 0;

    for (int h = 0; h < count; ++h)
    {
        const auto& preset = presets->getReference (h);

        // Only preset records can be listed; anything else in the list is ignored.
        if (! preset.isObject())
            continue;

        if (hasProperty (preset, searchKeys::searchAvailable) && ! (bool) preset[searchKeys::searchAvailable])
            continue;

        const auto source = hasProperty (preset, searchKeys::source) ? preset[searchKeys::source].toString() : juce::String ("Factory");
        if ((scope == "Factory" && source != "Factory") || (scope == "My Presets" && source != "User"))
            continue;

        const auto id = preset[searchKeys::id].toString();
        if (scope == "Favorites" && ! favourites.contains (id))
            continue;

        if (! categories.isEmpty() && ! categories.contains (preset[searchKeys::category].toString()))
            continue;

        if (intent.excludedBanks.count (preset[searchKeys::bankCode].toString()) > 0)
            continue;

        const auto& flags = preset[searchKeys::featureFlags];
        // Flags are read by Identifier; a missing flag reads as false, so it fails a requirement
        // and satisfies a prohibition.
        const bool featuresFit = requiredAllNamed
                              && std::all_of (required.begin(), required.end(), [&flags] (const juce::Identifier& f) { return (bool) flags[f]; })
                              && std::none_of (forbidden.begin(), forbidden.end(), [&flags] (const juce::Identifier& f) { return (bool) flags[f]; });
        if (! featuresFit)
            continue;

        // A blank prompt (tags only) names no preset, not even one without a name.
        const auto name = preset[searchKeys::name].toString();
        // The prompt is trimmed before folding, so " Clean Crunch " equals a preset named "clean
        // crunch".
        const bool exact = foldedPrompt.isNotEmpty() && foldedPrompt == foldText (name);

        double agreement = 0.0;
        if (exact)
        {
            agreement = 1.0;
        }
        else if (! intent.queryKeys.empty())
        {
            const auto& keys = presetKeys[(size_t) h];
            const auto shared = std::count_if (intent.queryKeys.begin(), intent.queryKeys.end(),
                                               [&keys] (const juce::String& k) { return keys.count (k) > 0; });
            // Share of the intent's keys found in this preset's keys: 2 of 4 shared gives 0.5.
            agreement = (double) shared / (double) intent.queryKeys.size();
        }

        if (agreement > 0.0)
            textSeen = true;

        SearchMatch match;
        double num = 0.0;
        double den = 0.0;

        if (! intent.targets.empty())
        {
            const auto& profile = preset[searchKeys::searchProfile];
            double weightedDistance = 0.0;
            double totalWeight = 0.0;

            size_t i = 0;
            for (const auto& [dimension, target] : intent.targets)
            {
                const auto& dimensionId = dimensionIds[i++];
                const auto value = dimensionId.isValid() ? (double) profile[dimensionId] : 0.0;
                const auto distance = std::abs (value - target);
                const auto weight = dimensionWeight (dimension);
                weightedDistance += weight * distance;
                totalWeight += weight;

                if (roundScore (distance) <= agreeingDistance)
                    match.reasons.add (dimension + " profile");
                else
                    match.differences.add (dimension + " differs from preference");
            }

            // Example: gain target 0.8 against 0.6 (weight 2) and space 0.5 against 0.9 (weight
            // 1.5) give 1.0 over 3.5, so 0.7 x 0.714 = 0.5. A bank hit adds 0.2 and agreement 0.5
            // adds 0.05, over 1.0: score 0.75.
            num = profileWeight * (1.0 - weightedDistance / totalWeight);
            den = profileWeight;
        }

        if (! intent.banks.empty())
        {
            if (intent.banks.count (preset[searchKeys::bankCode].toString()) > 0)
                num += bankWeight;
            // The bank weight counts even on a miss: with banks alone, a hit scores 1.0 and a miss
            // 0, below the floor.
            den += bankWeight;
        }

        if (usesText)
        {
            num += textWeight * agreement;
            den += textWeight;
        }

        double score = exact ? 1.0 : (den > 0.0 ? num / den : scoreWithoutParts);
        score = roundScore (score);

        // Feature reasons go on every kept match, since the filter above already ensured them.
        for (const auto& feature : intent.requiredFeatures)
            match.reasons.add (feature + " enabled");
        for (const auto& feature : intent.forbiddenFeatures)
            match.reasons.add ("No " + feature);

        if (score >= scoreFloor)
        {
            match.presetIndex = h;
            match.id = id;
            match.name = name;
            match.presetRevision = presetRevisionOf (preset);
            match.score = score;
            match.exactName = exact;
            result.matches.push_back (std::move (match));
        }
    }

    // With no concepts and no preset sharing a key with the request, nothing was understood; the
    // list is cleared and totalMatches stays 0.
    if (intent.concepts.isEmpty() && ! textSeen)
    {
        result.status = "Clarification";
        result.matches.clear();
        return result;
    }

    std::sort (result.matches.begin(), result.matches.end(), matchOrder);
    result.totalMatches = (int) result.matches.size();

    if (result.matches.empty())
    {
        result.status = "NoMatch";
        return result;
    }

    const auto best = result.matches.front().score;
    // Strong needs a best score of at least 0.7 and two or more concept keys, so a single concept
    // tops out at Related.
    if (best >= 0.7 && intent.concepts.size() >= 2)
        result.tier = "Strong";
    else if (best >= 0.5)
        result.tier = "Related";
    else
        result.tier = "Exploratory";

    if (intent.coverage < confidentCoverage)
    {
        if (result.tier == "Strong")
            result.tier = "Related";
        result.status = "LowConfidence";
    }
    else
    {
        result.status = result.tier == "Exploratory" ? "LowConfidence" : "Results";
    }

    if (result.matches.size() > maxMatches)
        result.matches.resize (maxMatches);

    return result;
}
} // namespace suvel
