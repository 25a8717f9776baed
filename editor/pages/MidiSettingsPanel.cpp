/*
 * Builds the MIDI settings panel from one copy of the mapping set, taken in the constructor, and
 * sends every edit straight to services.midi without updating its own widgets. Each mapping
 * becomes a Row holding a name, the controller text and a Forget button. The rows sit inside
 * rowHolder, which rowView scrolls. resized places both columns at fixed offsets and sizes the
 * rows to the viewport. The close button only calls the onClose callback passed in by the owner.
 */
#include "editor/pages/MidiSettingsPanel.h"

#include "editor/look/EmbeddedFonts.h"
#include "editor/look/PanelPalette.h"
#include "editor/look/SuvelLook.h"

namespace suvel
{
namespace
{
constexpr int rowHeight = 44;

void styleLabel (juce::Label& label, const juce::String& text, float size, juce::Colour colour,
                 SansWeight weight = SansWeight::regular)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (sansFont (size, weight));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centredLeft);
    // A scale of 1 forbids horizontal squashing, so long text is never compressed to fit.
    label.setMinimumHorizontalScale (1.0f);
}
} // namespace

struct MidiSettingsPanel::Row
{
    juce::Label name, controller;
    juce::TextButton forget { "Forget" };
};

MidiSettingsPanel::MidiSettingsPanel (const EditorServices& p, std::function<void()> close)
    : services (p), onClose (std::move (close))
{
    auto& midi = services.midi;
    // Every widget below takes its starting state from this one copy.
    const auto set = midi.getMappings();

    styleLabel (title, "M I D I", 23.0f * 1.15f, Palette::ink, SansWeight::semibold);
    styleLabel (channelCaption, "Listen on channel", 18.0f, Palette::ink);
    styleLabel (programCaption, "Program changes load", 18.0f, Palette::ink);
    styleLabel (projectCaption, "Save mappings with this project", 18.0f, Palette::ink);
    styleLabel (mappingsCaption, "Mappings", 18.0f, Palette::ink, SansWeight::semibold);
    styleLabel (status, midi.getStatusText(), 15.0f, Palette::accent);
    // The literal holds a UTF-8 byte sequence for a non-ASCII character, so it is read through
    // CharPointer_UTF8 rather than as plain chars.
    styleLabel (hint, juce::String (juce::CharPointer_UTF8 ("Right-click a control or a foot-switch button (or hold it) and choose "
                                                            "\"Learn MIDI\", then move the pedal or knob. Program n loads preset n "
                                                            "of the list; Bank Select adds 128 \xc3\x97 bank.")),
                15.0f, Palette::mutedInk);
    hint.setJustificationType (juce::Justification::topLeft);
    status.setJustificationType (juce::Justification::topLeft);

    for (auto* label : { &title, &channelCaption, &programCaption, &projectCaption, &mappingsCaption, &status, &hint })
        addAndMakeVisible (label);

    channelBox.setName ("MIDI channel");
    // ComboBox ids must be non-zero, so each id is the channel plus 1. Omni is id 1 for listen
    // channel 0, channel 5 is id 6, and onChange subtracts the 1 again.
    channelBox.addItem ("Omni", 1);
    for (int c = 1; c <= 16; ++c)
        channelBox.addItem (juce::String (c), c + 1);
    channelBox.setSelectedId (set.listenChannel + 1, juce::dontSendNotification);
    channelBox.onChange = [this] { services.midi.setListenChannel (channelBox.getSelectedId() - 1); };
    addAndMakeVisible (channelBox);

    programListBox.setName ("Program change list");
    programListBox.addItem ("All presets", 1);
    juce::StringArray playlistNames;
    // getArray gives null when the playlists value is not an array, which leaves only "All
    // presets".
    if (auto* lists = services.library.getPlaylists().getArray())
        for (const auto& list : *lists)
            playlistNames.add (list["name"].toString());
    if (set.programList.isNotEmpty() && ! playlistNames.contains (set.programList, true))
        playlistNames.add (set.programList); // a playlist since removed still shows as chosen
    for (int i = 0; i < playlistNames.size(); ++i)
        programListBox.addItem (playlistNames[i], i + 2);
    // Each id is its playlistNames index plus 2, after "All presets" at 1. An empty programList
    // means all presets. The lookup ignores case, like the contains check above.
    programListBox.setSelectedId (set.programList.isEmpty() ? 1 : playlistNames.indexOf (set.programList, true) + 2,
                                  juce::dontSendNotification);
    programListBox.onChange = [this]
    {
        const int id = programListBox.getSelectedId();
        // The item index is id - 1 because "All presets" takes index 0. With playlists "A" and
        // "B", id 3 reads item 2, which is "B", and id 1 sends an empty name.
        services.midi.setProgramList (id <= 1 ? juce::String() : programListBox.getItemText (id - 1));
    };
    addAndMakeVisible (programListBox);

    projectSwitch.setName ("Save mappings with this project");
    projectSwitch.setButtonText ("On");
    projectSwitch.setToggleState (midi.isSavedWithProject(), juce::dontSendNotification);
    projectSwitch.setColour (juce::ToggleButton::tickColourId, Palette::accent);
    projectSwitch.setColour (juce::ToggleButton::textColourId, Palette::ink);
    projectSwitch.setTooltip ("On: this project keeps its own mappings, used while it is open. Off: the mappings of this computer.");
    projectSwitch.onClick = [this] { services.midi.setSavedWithProject (projectSwitch.getToggleState()); };
    addAndMakeVisible (projectSwitch);

    forgetAllButton.setEnabled (! set.mappings.empty());
    forgetAllButton.onClick = [this] { services.midi.forgetAll(); };
    addAndMakeVisible (forgetAllButton);
    closeButton.onClick = [this] { if (onClose) onClose(); };
    addAndMakeVisible (closeButton);

    for (const auto& mapping : set.mappings)
    {
        auto row = std::make_unique<Row>();
        styleLabel (row->name, midiTargetName (mapping.target), 17.0f, Palette::ink);
        styleLabel (row->controller, describeController (mapping), 17.0f, Palette::mutedInk);
        row->forget.setName ("Forget " + midiTargetName (mapping.target));
        // The target is captured by value, so the callback does not depend on the mapping copy
        // staying alive.
        row->forget.onClick = [this, target = mapping.target] { services.midi.forget (target); };
        rowHolder.addAndMakeVisible (row->name);
        rowHolder.addAndMakeVisible (row->controller);
        rowHolder.addAndMakeVisible (row->forget);
        rows.push_back (std::move (row));
    }

    // With no mappings, a single placeholder row holds the message, with its Forget button hidden
    // and disabled, so getNumRows still reports 1.
    if (rows.empty())
    {
        auto row = std::make_unique<Row>();
        styleLabel (row->name, "No mappings yet.", 17.0f, Palette::mutedInk);
        rowHolder.addAndMakeVisible (row->name);
        rows.push_back (std::move (row));
        rows.back()->forget.setVisible (false);
        rows.back()->forget.setEnabled (false);
    }

    // false because rowHolder is a member, so the viewport must not delete it.
    rowView.setViewedComponent (&rowHolder, false);
    rowView.setScrollBarsShown (true, false);
    addAndMakeVisible (rowView);
}

MidiSettingsPanel::~MidiSettingsPanel()
{
    // Detaches rowHolder while both still exist: rowHolder is declared after rowView, so it is
    // destroyed before it.
    rowView.setViewedComponent (nullptr, false);
}

juce::TextButton& MidiSettingsPanel::getForgetButton (int row)
{
    return rows[(size_t) row]->forget;
}

juce::Label& MidiSettingsPanel::getRowLabel (int row)
{
    return rows[(size_t) row]->name;
}

void MidiSettingsPanel::paint (juce::Graphics& g)
{
    paintPanelCard (g, getLocalBounds().toFloat(), 14.0f, 2.0f);
    g.setColour (Palette::accent.withAlpha (0.5f));
    g.fillRoundedRectangle (32.0f, 24.0f, 3.0f, 30.0f, 1.5f);
    g.setColour (Palette::border.withAlpha (0.5f));
    // Separates the settings column from the mappings column that starts at 752, and ends 32 px
    // above the bottom like the fitted boxes.
    g.drawVerticalLine (720, 80.0f, (float) getHeight() - 32.0f);
}

void MidiSettingsPanel::resized()
{
    const int width = getWidth();
    title.setBounds (44, 20, 400, 38);
    closeButton.setBounds (width - 152, 20, 120, 40);

    channelCaption.setBounds (36, 84, 260, 40);
    channelBox.setBounds (310, 84, 180, 40);
    programCaption.setBounds (36, 140, 260, 40);
    programListBox.setBounds (310, 140, 370, 40);
    projectCaption.setBounds (36, 196, 330, 40);
    projectSwitch.setBounds (370, 196, 140, 40);
    hint.setBounds (36, 252, 650, 80);
    status.setBounds (36, 340, 650, getHeight() - 372);

    mappingsCaption.setBounds (752, 84, 300, 40);
    forgetAllButton.setBounds (width - 192, 84, 160, 40);
    rowView.setBounds (752, 140, width - 784, getHeight() - 172);

    // The rows leave room for the vertical scrollbar, so the Forget buttons are never under it.
    const int rowWidth = rowView.getWidth() - rowView.getScrollBarThickness();
    // The holder is 44 px tall per row, so the viewport scrolls once the rows are taller than the
    // visible height.
    rowHolder.setSize (rowWidth, (int) rows.size() * rowHeight);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int y = (int) i * rowHeight;
        // The controller text and the Forget button are anchored to the right edge, and the name
        // takes the rest. For rowWidth 600, the name spans 0-260, the controller 264-464 and
        // Forget 476-592.
        rows[i]->name.setBounds (0, y + 2, rowWidth - 340, rowHeight - 4);
        rows[i]->controller.setBounds (rowWidth - 336, y + 2, 200, rowHeight - 4);
        rows[i]->forget.setBounds (rowWidth - 124, y + 4, 116, rowHeight - 8);
    }
}

} // namespace suvel
