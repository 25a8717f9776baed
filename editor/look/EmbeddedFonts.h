#pragma once

#include <juce_graphics/juce_graphics.h>

namespace suvel
{

/** The weights of the interface's sans face. */
enum class SansWeight { regular, semibold, bold };

/** The faces compiled into the program, so that it looks the same on every machine: an open sans
    in place of Segoe UI and a serif in place of Georgia, each set at the em size and on the baseline
    of the face it replaces, and each drawing the characters it lacks (hearts, for one) from a
    broad fallback face. Fonts made here carry their typeface, so no font lookup by name is involved. */
juce::Font sansFont (float height, SansWeight weight = SansWeight::regular);
juce::Font serifFont (float height);

/** The embedded face that stands in for a font: serif families map to the serif, every other family
    to the sans in the nearest weight; height, horizontal scale and kerning are kept. */
juce::Font embeddedFontFor (const juce::Font&);

/** Family names of the embedded faces. */
extern const char* const embeddedSansName;
extern const char* const embeddedSerifName;

} // namespace suvel
