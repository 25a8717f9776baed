#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel
{

/** Sets the order in which Tab walks the widgets on the canvas: the header band left to right,
    then the page in the order its widgets were made (each page makes them in reading order), then
    the footer band left to right. Bands are told apart by where a widget sits on the canvas. */
void setReadingOrder (juce::Component& canvas, int headerBottom, int footerTop);

} // namespace suvel
