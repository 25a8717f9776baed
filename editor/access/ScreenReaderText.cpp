/*
 * Shapes what a screen reader hears from the editor: titles for parameter controls and for
 * untitled widgets, the spoken form of letter-spaced captions, a hidden-from-readers mark, change
 * announcements, and the key step sizes for knobs. The functions stand alone; the only state they
 * share is the component property that hideFromScreenReaders sets and isHiddenFromScreenReaders
 * reads.
 */
#include "editor/access/ScreenReaderText.h"

#include "core/parameters/ParameterRegistry.h"
#include "core/parameters/ParameterSections.h"

#include <cmath>

namespace suvel
{

namespace
{
const juce::Identifier hiddenProperty { "suvelHiddenFromScreenReaders" };

double onGrid (double amount, double step)
{
    // Rounds amount to the nearest multiple of step, but never below one step. With step 0.5, a
    // hundredth of a 20-wide range (0.2) rounds to 0 and comes back as 0.5, while a tenth (2.0)
    // stays 2.0. A zero step leaves amount unchanged.
    return step > 0.0 ? juce::jmax (step, std::round (amount / step) * step) : amount;
}
} // namespace

juce::String controlTitle (int parameterIndex)
{
    const auto& registry = parameterRegistry();
    if (! juce::isPositiveAndBelow (parameterIndex, (int) registry.size()))
        return {};

    const auto& entry = registry[(size_t) parameterIndex];
    int sharing = 0;
    // The entry itself is counted, so sharing above 1 means some other entry has the same label.
    for (const auto& other : registry)
        sharing += other.label == entry.label ? 1 : 0;

    return sharing > 1 ? sectionOf (entry).name + " " + entry.label : entry.label;
}

juce::String spokenCaption (const juce::String& text)
{
    if (text.containsChar ('\n') || ! text.containsChar (' '))
        return text;

    // Words are the runs between triple spaces: "A B   C D" gives the words "A B" and "C D", each
    // checked and then closed up into "AB CD". A single word that fails the pattern returns the
    // whole text unchanged.
    auto words = juce::StringArray::fromTokens (text.replace ("   ", "\t"), "\t", {});
    for (auto& word : words)
    {
        // Letter-spaced: a character at every even position, a space at every odd one.
        if (word.length() % 2 == 0)
            return text;
        for (int i = 0; i < word.length(); ++i)
            if ((i % 2 == 1) != (word[i] == ' '))
                return text;
        word = word.removeCharacters (" ");
    }
    return words.joinIntoString (" ");
}

void hideFromScreenReaders (juce::Component& component)
{
    component.getProperties().set (hiddenProperty, true);
    component.setAccessible (false);
}

bool isHiddenFromScreenReaders (const juce::Component& component)
{
    // Reads the property, not the accessible flag, so only components marked through
    // hideFromScreenReaders count as hidden.
    return (bool) component.getProperties().getWithDefault (hiddenProperty, false);
}

void titleFromNames (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* bar = dynamic_cast<juce::ScrollBar*> (child); bar != nullptr && bar->getTitle().isEmpty())
        {
            // Named after what it scrolls: the nearest holder with a title or a name.
            juce::String owner;
            for (auto* p = bar->getParentComponent(); p != nullptr && owner.isEmpty(); p = p->getParentComponent())
                owner = p->getTitle().isNotEmpty() ? p->getTitle() : p->getName();
            // With no titled or named holder the title is just "vertical scroll bar"; the trim
            // drops the leading space.
            bar->setTitle ((owner + (bar->isVertical() ? " vertical" : " horizontal") + " scroll bar").trim());
        }

        const bool titled = dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::Slider*> (child) != nullptr
                         || dynamic_cast<juce::ComboBox*> (child) != nullptr || dynamic_cast<juce::ListBox*> (child) != nullptr
                         || dynamic_cast<juce::TextEditor*> (child) != nullptr;

        if (titled && child->getTitle().isEmpty())
        {
            auto name = child->getName();
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && name.isEmpty())
                name = button->getButtonText();
            child->setTitle (name.trim());
        }

        // Every child is visited, including those just titled, so widgets nested at any depth are
        // reached.
        titleFromNames (*child);
    }
}

void announceChange (juce::Component& component)
{
    if (auto* handler = component.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (handler->getValueInterface() != nullptr ? juce::AccessibilityEvent::valueChanged
                                                                                   : juce::AccessibilityEvent::textChanged);
}

KnobSteps knobStepsFor (const Parameter& entry)
{
    const double step = entry.step > 0.0f ? (double) entry.step : 0.0;
    const double range = (double) entry.maximum - (double) entry.minimum;
    // With no step, fine is a thousandth of the range, so a 0 to 100 range gives 0.1, 1 and 10.
    return { step > 0.0 ? step : range / 1000.0, onGrid (range / 100.0, step), onGrid (range / 10.0, step) };
}

} // namespace suvel
