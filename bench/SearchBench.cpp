/*
 * Times the tone search over the factory presets plus 1024 generated user presets. It measures
 * building the index, running searches with several prompts, and folding one mixed-script string.
 * The combined library is built once as a shared static and reused by every benchmark. Search
 * benchmarks construct their index before the timed loop, so only the search itself is measured.
 */
#include "core/presets/FactoryPresets.h"
#include "search/TextFolding.h"
#include "search/ToneSearch.h"

#include <benchmark/benchmark.h>

namespace
{
// 1024 user presets of the kind a busy user saves: Serbian/Croatian and
// English words in names and descriptions, random profiles and features.
juce::var userPresets (int count)
{
    // Word pool for names, descriptions and tags; the picks repeat often, so many presets share
    // words.
    static const char* words[] = { "warm", "topao", "clean", "cist", "crunch", "lead", "solo", "ambient", "sirok", "delay",
                                   "shimmer", "tight", "riff", "ritam", "dark", "svetao", "glass", "copper", "night", "jutro",
                                   "reka", "kamen", "sala", "echo", "pad", "chords", "akordi", "blues", "jazz", "funk" };
    static const char* features[] = { "chorus", "delay", "reverb", "room", "shimmer", "tremolo", "motion", "mono", "wide" };
    static const char* dimensions[] = { "gain", "warmth", "brightness", "body", "space", "width",
                                        "attack", "tightness", "sustain", "motion", "shimmer", "dynamics" };

    // Fixed seed 19 gives the same names, tags, profile values and flags on every run; only the
    // Uuid-based ids differ between runs.
    juce::Random random (19);
    juce::Array<juce::var> list;
    // Picks one word uniformly from the pool.
    const auto pick = [&random] { return juce::String (words[random.nextInt (juce::numElementsInArray (words))]); };

    for (int i = 0; i < count; ++i)
    {
        // Created with new and then wrapped in a var, which reference-counts the object and owns
        // it from then on.
        auto* preset = new juce::DynamicObject();
        preset->setProperty ("id", juce::Uuid().toString());
        preset->setProperty ("presetRevision", 1);
        // Appending the index keeps names distinct even when two picks coincide, for example "warm
        // jazz 7".
        preset->setProperty ("name", pick() + " " + pick() + " " + juce::String (i));
        preset->setProperty ("bankCode", "");
        preset->setProperty ("category", "Clean");
        preset->setProperty ("source", "User");
        preset->setProperty ("description", pick() + " " + pick() + " ton sa " + pick() + " i " + pick());

        juce::Array<juce::var> tags;
        for (int t = 0; t < 4; ++t)
            tags.add (pick());
        preset->setProperty ("tags", tags);

        auto* profile = new juce::DynamicObject();
        // Each of the twelve profile dimensions gets a value in [0, 1).
        for (auto* d : dimensions)
            profile->setProperty (d, random.nextDouble());
        preset->setProperty ("searchProfile", juce::var (profile));

        auto* flags = new juce::DynamicObject();
        for (auto* f : features)
            flags->setProperty (f, random.nextBool());
        preset->setProperty ("featureFlags", juce::var (flags));

        list.add (juce::var (preset));
    }
    return list;
}

// Built on first call: the factory list is cloned, so appending user presets leaves the value from
// loadFactoryPresets untouched.
const juce::var& searchedLibrary()
{
    static const juce::var library = [] {
        auto list = suvel::loadFactoryPresets()["presets"].clone();
        const auto users = userPresets (1024);
        // userPresets always returns an array, so getArray is non-null here.
        for (const auto& p : *users.getArray())
            list.append (p);
        return list;
    }();
    return library;
}

void BM_BuildIndex (benchmark::State& state)
{
    const auto& library = searchedLibrary();
    for (auto _ : state)
    {
        // Constructs the full index on each iteration, so the timing covers the whole build.
        suvel::ToneSearch search (library);
        benchmark::DoNotOptimize (search.getNumPresets());
    }
    // Reports the library size beside the build time.
    state.counters["presets"] = library.size();
}
BENCHMARK (BM_BuildIndex)->Unit (benchmark::kMillisecond);

// The prompt is bound per registration through BENCHMARK_CAPTURE; the index is built once before
// the timed loop.
void BM_Search (benchmark::State& state, const char* prompt)
{
    const suvel::ToneSearch search (searchedLibrary());
    const auto text = juce::String::fromUTF8 (prompt);
    for (auto _ : state)
    {
        // Searches the "Installed" scope with the remaining three filters left empty.
        auto result = search.search (text, "Installed", {}, {}, {});
        benchmark::DoNotOptimize (result.totalMatches);
    }
}
BENCHMARK_CAPTURE (BM_Search, warm_clean_jazz, "warm clean jazz tone with a little room, not too bright")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (BM_Search, serbian_ambient, "ambijentalni shimmer, dug rep iza svake note, bez tremola")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (BM_Search, words_only, "copper night jutro reka kamen")->Unit (benchmark::kMicrosecond);

void BM_SearchLongestPrompt (benchmark::State& state)
{
    const suvel::ToneSearch search (searchedLibrary());
    // Nineteen copies of the 26-character phrase give 494 characters, so substring keeps all of
    // them and 500 only acts as a cap.
    auto prompt = juce::String::repeatedString ("warm dark lots of chords, ", 19).substring (0, 500);
    for (auto _ : state)
    {
        auto result = search.search (prompt, "Installed", {}, {}, {});
        benchmark::DoNotOptimize (result.totalMatches);
    }
}
BENCHMARK (BM_SearchLongestPrompt)->Unit (benchmark::kMicrosecond);

void BM_FoldText (benchmark::State& state)
{
    // Mixes Cyrillic capitals, Latin diacritics and upper and lower case, so folding has to handle
    // every kind of character.
    const auto text = juce::String::fromUTF8 ("Ђорђе ЧАЧАК svira topao, čist ton sa blagim korusom i kratkom pločom");
    for (auto _ : state)
        benchmark::DoNotOptimize (suvel::foldText (text));
}
BENCHMARK (BM_FoldText);
} // namespace
