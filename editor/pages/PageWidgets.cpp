/*
 * Makes the page's buttons, parameter controls and captions. Each factory builds its component,
 * styles it from its text, its design position and the canvas's page, then hands it to adopt.
 * adopt places the component on the content component and moves ownership into the canvas's widget
 * list, so the raw pointer returned lives as long as that list keeps the component.
 */
#include "editor/pages/PageWidgets.h"

#include "core/parameters/ParameterIndex.h"
#include "editor/look/SuvelLook.h"

namespace suvel
{

namespace
{
// Page numbers as compared with PageCanvas::page; the styling rules below key on them.
constexpr int pageEffects = 3;
constexpr int pageModulation = 4;
constexpr int pagePresets = 6;
constexpr int pageTonePrompt = 8;

// The raw pointer is taken before the move, since the unique_ptr is empty afterwards; z-order -1
// puts the widget above everything already on the content.
template <typename ComponentType>
ComponentType* adopt (PageCanvas& canvas, std::unique_ptr<ComponentType> component, juce::Rectangle<int> bounds)
{
    auto* raw = component.get();
    raw->setBounds (bounds);
    canvas.content.addAndMakeVisible (raw, -1);
    canvas.widgets.push_back (std::move (component));
    return raw;
}
} // namespace

bool isCurrentPresetFavorite (const SuvelProcessor& processor)
{
    const int index = processor.presetIndex.load();
    const auto* list = processor.presetList.getArray();
    // An index of -1 or one past the list's end, or a preset list that is not an array (getArray
    // gives null), answers false rather than reading outside the list.
    if (list == nullptr || ! juce::isPositiveAndBelow (index, list->size()))
        return false;

    return processor.favorites.contains (list->getReference (index)["id"].toString());
}

juce::TextButton* addPageButton (PageCanvas& canvas, const juce::String& text, juce::Rectangle<int> bounds,
                                 std::function<void()> onClick, bool toggled)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->setName (text);
    button->setTooltip (text);
    auto& props = button->getProperties();

    // The rules run in order, and a later one overwrites the chrome property an earlier one set: a
    // "<" at y 830 ends with footer chrome, and any button at y 365 on the Effects page ends as
    // pedal.
    if (text == "<" || text == ">")
    {
        props.set (ButtonChrome::property, ButtonChrome::nav);
        const juce::String name (text == "<" ? "Previous preset" : "Next preset");
        button->setName (name);
        button->setTooltip (name);
    }

    if (text == "Tap")
        button->setTooltip ("Tap at least three beats to set the internal tempo");

    // This single-character text marks the favourite button; its toggle state ignores the argument
    // and mirrors whether the current preset is a favourite.
    if (text == juce::String::charToString ((juce::juce_wchar) 0x2661))
    {
        props.set (ButtonChrome::icon, ButtonChrome::favoriteIcon);
        props.set (ButtonChrome::property, ButtonChrome::nav);
        button->setName ("Favorite preset");
        button->setTooltip ("Add or remove the current preset from Favorites");
        button->setColour (juce::TextButton::buttonOnColourId, Palette::surface);
        toggled = isCurrentPresetFavorite (canvas.processor);
    }

    const bool libraryPage = canvas.page == pagePresets || canvas.page == pageTonePrompt;
    // Sidebar buttons are recognised only by position: x exactly 18 and y under 740, on the
    // Presets or Tone Prompt page.
    if (libraryPage && bounds.getX() == 18 && bounds.getY() < 740)
    {
        props.set (ButtonChrome::property, ButtonChrome::sidebar);
        button->setColour (juce::TextButton::textColourOnId, Palette::accent);
    }

    if (bounds.getY() > 820)
    {
        props.set (ButtonChrome::property, ButtonChrome::footer);
        button->setColour (juce::TextButton::textColourOnId, Palette::accent);
    }
    else if (bounds.getY() < 80 && bounds.getX() >= 1040)
    {
        props.set (ButtonChrome::property, ButtonChrome::nav);
        button->setColour (juce::TextButton::textColourOnId, Palette::accent);
    }

    if (canvas.page == pageEffects && bounds.getY() == 365)
    {
        props.set (ButtonChrome::property, ButtonChrome::pedal);
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe6c697));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffd998));
    }

    button->onClick = std::move (onClick);
    button->setToggleState (toggled, juce::dontSendNotification);
    return adopt (canvas, std::move (button), bounds);
}

SuvelControl* addParameterControl (PageCanvas& canvas, int parameterIndex, juce::Rectangle<int> bounds, bool compact)
{
    // Checked before anything is built, so an unknown index creates nothing and the caller gets
    // null.
    if (! juce::isPositiveAndBelow (parameterIndex, numParameters))
        return nullptr;

    auto control = std::make_unique<SuvelControl> (canvas.processor, parameterIndex, compact);

    if (canvas.page == pageModulation)
    {
        using namespace ParameterIndex;
        auto& props = control->getSlider().getProperties();
        // Chorus mix and mod width get the larger 110 knob. The cool accent covers every index
        // from modWidth to modBlend inclusive, so it relies on those parameters sitting together
        // in the registry.
        props.set (ControlStyle::diameter, parameterIndex == chorusMix || parameterIndex == modWidth ? 110 : 94);
        props.set (ControlStyle::coolAccent, parameterIndex >= modWidth && parameterIndex <= modBlend);

        if (parameterIndex == chorusMix)
            control->getCaption().setText ("CHORUS", juce::dontSendNotification);
        else if (parameterIndex == modTremRate)
            control->getCaption().setText ("RATE", juce::dontSendNotification);
        else if (parameterIndex == modTremDepth)
            control->getCaption().setText ("DEPTH", juce::dontSendNotification);
    }

    return adopt (canvas, std::move (control), bounds);
}

juce::Label* addCaption (PageCanvas& canvas, const juce::String& text, juce::Rectangle<int> bounds, float size)
{
    auto label = std::make_unique<juce::Label>();
    label->setText (text, juce::dontSendNotification);
    // Size 38 is the switch: a 44 title takes displayFont, a 30 heading takes uiFont.
    label->setFont (size >= 38.0f ? displayFont (size) : uiFont (size));
    return adopt (canvas, std::move (label), bounds);
}

} // namespace suvel
