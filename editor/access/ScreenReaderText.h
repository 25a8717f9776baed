#pragma once

#include "core/parameters/Parameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel
{

/** The title a screen reader gives a parameter's control: its label, after its section's name
    where another entry has the same label ("Cabinet Low Cut", "Delay Mix"). */
juce::String controlTitle (int parameterIndex);

/** A caption as it is spoken: letter-spaced headings ("S E T T I N G S", words three spaces
    apart) read as words ("SETTINGS"); other text as it stands. */
juce::String spokenCaption (const juce::String& text);

/** Keeps a component, and what it holds, out of the accessibility tree: for decoration (pictures,
    scale ticks, the focus ring) and for captions whose words the control they label speaks. */
void hideFromScreenReaders (juce::Component&);
bool isHiddenFromScreenReaders (const juce::Component&);

/** Titles, from their names, the buttons, knobs, choice boxes, lists and text boxes under a
    component that have no title of their own, so that none is spoken by its symbol or type alone. */
void titleFromNames (juce::Component& root);

/** Tells a screen reader that a component's text or value changed, so the change is spoken and
    not only drawn. */
void announceChange (juce::Component&);

/** The amounts a focused knob's keys move it: the parameter's own step for fine moves (Shift), a
    hundredth of its range for the arrows and a tenth for Page Up and Page Down, both on the
    parameter's step grid and at least one step. */
struct KnobSteps
{
    double fine, normal, coarse;
};
KnobSteps knobStepsFor (const Parameter& entry);

} // namespace suvel
