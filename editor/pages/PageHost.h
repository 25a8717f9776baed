#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel
{

/** What a page may ask of the editor window that shows it. The window owns every page and outlives
    it; asynchronous callbacks of a page check the window through a SafePointer before they touch
    the page. */
class PageHost
{
public:
    virtual ~PageHost() = default;

    /** The page shown (an EditorPage number). */
    virtual int getCurrentPage() const noexcept = 0;

    /** Switches to a page, which rebuilds all page widgets. */
    virtual void setPage (int page) = 0;

    /** Rebuilds the current page's widgets and repaints: for commands that change what it shows. */
    virtual void rebuildPage() = 0;

    /** Repaints an area given in canvas units. */
    virtual void repaintCanvasArea (juce::Rectangle<float> area) = 0;

    /** The window itself: it repaints, parents menus, draws dialogs with its look and takes keys. */
    virtual juce::Component& getWindow() noexcept = 0;

    /** An asynchronous message box drawn in the window's look, closed with the window. */
    virtual void showMessageBox (juce::MessageBoxIconType, const juce::String& title, const juce::String& message) = 0;

    /** Opens the window's update panel. */
    virtual void openUpdatePanel() = 0;
};

} // namespace suvel
