#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel
{

/** How a text button's background and text are drawn. */
enum class ButtonChrome
{
    raised,     ///< a raised paper button with its text centred, dark copper when on
    segment,    ///< one half of a two-choice control
    sidebar,    ///< a row of the library's sidebar: an icon or a playlist's dot, then the text
    pedal,      ///< an effect pedal's name plate: spaced capitals, underlined while its effect is shown
    nav,        ///< a flat header button: tab, arrow, gear or heart, underlined when on
    footer,     ///< a flat footer button, its icon beside its text, underlined when on
    presetName  ///< the header's preset name on a raised button, with a drop-down chevron
};

/** The pictures a button shows in place of or beside its text; the paths are in Icons. */
enum class ButtonIcon
{
    none,
    previous, next, settings, favorite, advanced,   // the header
    tapTempo, tuner, tonePrompt, presetsFolder,     // the footer
    allPresets, soundBanks, favorites, artistPresets, myPresets, recentlyUsed, // the library's views
    playlistDot                                     // a playlist, in its ButtonStyle::mark colour
};

/** A text button's look, given where the button is made and kept in its properties, so that
    SuvelLook draws it the same wherever the button stands and whatever it says. */
struct ButtonStyle
{
    ButtonChrome chrome = ButtonChrome::raised;
    ButtonIcon icon = ButtonIcon::none;
    /** On a segment of a compact control: its text is set a size smaller, so that the footer's
        narrow segments ("Internal") show their text whole. */
    bool compact = false;
    /** The colour of a playlist's dot. */
    juce::Colour mark {};

    void applyTo (juce::Component&) const;
    /** The style a component was given; a component never given one is raised, without an icon. */
    static ButtonStyle of (const juce::Component&);

    bool operator== (const ButtonStyle& other) const noexcept
    {
        return chrome == other.chrome && icon == other.icon && compact == other.compact && mark == other.mark;
    }
    bool operator!= (const ButtonStyle& other) const noexcept { return ! operator== (other); }
};

} // namespace suvel
