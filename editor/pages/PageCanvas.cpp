#include "editor/pages/PageCanvas.h"

#include "core/parameters/ParameterIndex.h"
#include "editor/look/SuvelLook.h"
#include "editor/pages/EditorPage.h"

namespace suvel
{

PageCanvas::PageCanvas (SuvelProcessor& p, juce::Component& c, std::vector<std::unique_ptr<juce::Component>>& w, int pageShown)
    : processor (p), content (c), widgets (w), page (pageShown)
{
}

bool isCurrentPresetFavorite (const SuvelProcessor& processor)
{
    const auto contents = processor.getLibrary().getContents();
    const auto* list = contents.presets.getArray();
    if (list == nullptr || ! juce::isPositiveAndBelow (contents.current.index, list->size()))
        return false;

    return contents.favorites.contains (list->getReference (contents.current.index)["id"].toString());
}

juce::TextButton* PageCanvas::addPageButton (const juce::String& text, juce::Rectangle<int> bounds,
                                              std::function<void()> onClick, bool toggled)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->setName (text);
    button->setTooltip (text);
    auto& props = button->getProperties();

    if (text == "<" || text == ">")
    {
        props.set (ButtonChrome::property, ButtonChrome::nav);
        const juce::String name (text == "<" ? "Previous preset" : "Next preset");
        button->setName (name);
        button->setTooltip (name);
    }

    if (text == "Tap")
        button->setTooltip ("Tap at least three beats to set the internal tempo");

    if (text == juce::String::charToString ((juce::juce_wchar) 0x2661))
    {
        props.set (ButtonChrome::icon, ButtonChrome::favoriteIcon);
        props.set (ButtonChrome::property, ButtonChrome::nav);
        button->setName ("Favorite preset");
        button->setTooltip ("Add or remove the current preset from Favorites");
        button->setColour (juce::TextButton::buttonOnColourId, Palette::surface);
        toggled = isCurrentPresetFavorite (processor);
    }

    const bool libraryPage = page == EditorPage::Presets || page == EditorPage::TonePrompt;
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

    if (page == EditorPage::Effects && bounds.getY() == 365)
    {
        props.set (ButtonChrome::property, ButtonChrome::pedal);
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe6c697));
        button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffd998));
    }

    button->onClick = std::move (onClick);
    button->setToggleState (toggled, juce::dontSendNotification);
    return adopt (std::move (button), bounds);
}

SuvelControl* PageCanvas::addParameterControl (int parameterIndex, juce::Rectangle<int> bounds, bool compact)
{
    if (! juce::isPositiveAndBelow (parameterIndex, numParameters))
        return nullptr;

    auto control = std::make_unique<SuvelControl> (processor, parameterIndex, compact);

    if (page == EditorPage::Modulation)
    {
        using namespace ParameterIndex;
        auto& props = control->getSlider().getProperties();
        props.set (ControlStyle::diameter, parameterIndex == chorusMix || parameterIndex == modWidth ? 110 : 94);
        props.set (ControlStyle::coolAccent, parameterIndex >= modWidth && parameterIndex <= modBlend);

        if (parameterIndex == chorusMix)
            control->getCaption().setText ("CHORUS", juce::dontSendNotification);
        else if (parameterIndex == modTremRate)
            control->getCaption().setText ("RATE", juce::dontSendNotification);
        else if (parameterIndex == modTremDepth)
            control->getCaption().setText ("DEPTH", juce::dontSendNotification);
    }

    return adopt (std::move (control), bounds);
}

juce::Label* PageCanvas::addCaption (const juce::String& text, juce::Rectangle<int> bounds, float size)
{
    auto label = std::make_unique<juce::Label>();
    label->setText (text, juce::dontSendNotification);
    label->setFont (size >= 38.0f ? displayFont (size) : uiFont (size));
    return adopt (std::move (label), bounds);
}

} // namespace suvel
