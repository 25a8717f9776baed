#pragma once

#include "editor/pages/Page.h"

namespace suvel
{

/** A page that shows the library's preset list: the Presets page and the Tone Prompt page. The
    list, its selection, the text box and Load are shared (LibraryPanel); what a row shows, what a
    click on it does and what the text box means are the page's. */
class LibraryPage : public Page
{
public:
    /** Draws row r of the list, which shows this preset of the processor's list. */
    virtual void paintRow (int row, const juce::var& preset, juce::Graphics&, int width, int height, bool selected) = 0;

    /** A click on a listed row, after the list box has selected it. */
    virtual void rowClicked (int /*row*/, const juce::MouseEvent&) {}

    /** Whether Load may be offered for a selected row at all. */
    virtual bool offersLoading() const { return true; }

    /** Runs before the selected row is loaded; false stops the load. */
    virtual bool mayLoadSelectedRow() { return true; }

    /** The shared text box changed. */
    virtual void searchTextChanged() = 0;

    /** Return in the shared text box. */
    virtual void searchReturnKey() {}
};

} // namespace suvel
