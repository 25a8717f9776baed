#pragma once

#include "core/Resources.h"
#include "editor/pages/PageCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel
{

/** One page of the editor. The editor keeps one object per page for its whole life, so the page's
    own choices (the effect shown, the library view, the chosen tags) survive every rebuild; the
    widgets do not: every page change and every command that changes what a page lists deletes all
    page widgets, and build makes them again from that state and the services. */
class Page
{
public:
    virtual ~Page() = default;

    /** Places the page's widgets on the canvas, after the header and the footer. */
    virtual void build (PageCanvas&) = 0;

    /** Draws the artwork and decoration of the page in canvas units; the header and footer bands
        are painted over it. */
    virtual void paint (juce::Graphics&) = 0;

    /** The editor's 30 Hz tick while the page is shown. */
    virtual void tick() {}
};

/** A page of parameter controls (Input to Output); it carries the "Advanced" button. */
class SoundPage : public Page
{
public:
    /** The parameter-id prefixes the advanced panel lists for this page. */
    virtual juce::StringArray advancedPrefixes() const = 0;
};

} // namespace suvel
