/*
 * Numbers every child of the canvas in focus order by band. Widgets ending at or above the header
 * line come first, then the middle widgets in child order, then those starting at or below the
 * footer line. Header and footer widgets are ordered left to right.
 */
#include "editor/access/ReadingOrder.h"

#include <algorithm>

namespace suvel
{

void setReadingOrder (juce::Component& canvas, int headerBottom, int footerTop)
{
    struct Place { juce::Component* widget; int band, position; };
    std::vector<Place> places;

    for (int i = 0; i < canvas.getNumChildComponents(); ++i)
    {
        auto* widget = canvas.getChildComponent (i);
        const auto b = widget->getBounds();
        const int band = b.getBottom() <= headerBottom ? 0 : b.getY() >= footerTop ? 2 : 1;
        places.push_back ({ widget, band, band == 1 ? i : b.getX() });
    }

    // The sort is stable, so header or footer widgets with equal x keep their child order.
    std::stable_sort (places.begin(), places.end(),
                      [] (const Place& a, const Place& b) { return std::tie (a.band, a.position) < std::tie (b.band, b.position); });

    for (size_t k = 0; k < places.size(); ++k)
        places[k].widget->setExplicitFocusOrder ((int) k + 1);
}

} // namespace suvel
