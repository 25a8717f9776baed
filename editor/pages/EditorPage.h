#pragma once

namespace suvel
{

/** The editor's pages by number; 0 to 5 are the sound pages. */
namespace EditorPage
{
    enum Value : int { Input = 0, Amp, Cab, Effects, Modulation, Output, Presets, Settings, TonePrompt };
    constexpr int count = 9;
    inline bool isSoundPage (int page) { return page >= Input && page <= Output; }
} // namespace EditorPage

} // namespace suvel
