/*
 * Implements the plugin editor, which lays every widget out in fixed canvas coordinates inside one
 * content component and fits that component to the window with a single uniform scale. build()
 * destroys and recreates the header, the footer and the shown page's widgets, and each page switch
 * goes through it. A 30 Hz timer brings state made elsewhere onto the screen: the update notice,
 * the preset name, the favorite and metronome toggles, MIDI mapping changes, tone-search results
 * and page ticks. The tuner, update and advanced panels are created on demand as children of the
 * content component, so they scale with it. The destructor tears things down in a fixed order so
 * that nothing still draws with the editor's look once it is cleared.
 */
#include "editor/SuvelEditor.h"

#include "editor/access/ReadingOrder.h"
#include "editor/access/ScreenReaderText.h"
#include "editor/pages/AmpPage.h"
#include "editor/pages/CabPage.h"
#include "editor/pages/EffectsPage.h"
#include "editor/pages/InputPage.h"
#include "editor/pages/ModulationPage.h"
#include "editor/pages/OutputPage.h"
#include "editor/pages/PagePainting.h"
#include "editor/update/UpdatePanel.h"
#include "editor/widgets/AdvancedControls.h"
#include "editor/widgets/MidiLearnMenu.h"
#include "editor/widgets/TunerPanel.h"

using namespace suvel;

// Uses the smaller of the two ratios so the whole canvas fits, then centres the leftover space.
// For a 1600x900 canvas, a 2000x900 window gives s = 1 and an x shift of 200.
juce::AffineTransform suvel::EditorCanvas::transformFor (int windowWidth, int windowHeight)
{
    const float s = juce::jmin ((float) windowWidth / (float) width, (float) windowHeight / (float) height);
    return juce::AffineTransform::scale (s).translated (((float) windowWidth - (float) width * s) / 2.0f,
                                                        ((float) windowHeight - (float) height * s) / 2.0f);
}

//==============================================================================
SuvelEditor::SuvelEditor (EditorServices s)
    : juce::AudioProcessorEditor (s.host),
      services (s),
      promptSearch (s.library.getPresets()),
      presetFiles (services, *this, [this] { promptSearch.rebuildIndex (services.library.getPresets()); }),
      library (services, *this, promptSearch, pageImages),
      presetsPage (services, *this, library, presetFiles, pageImages),
      tonePromptPage (services, *this, library, promptSearch, pageImages),
      settingsPage (services, *this, pageImages)
{
    setLookAndFeel (&look);
    addAndMakeVisible (content);
    // The content component itself ignores clicks, but its children still receive them.
    content.setInterceptsMouseClicks (false, true);
    // Added after the content component, so the focus ring draws above every page widget.
    addAndMakeVisible (focusRing);

    // The page images are copied into pageImages on the first tick after this returns non-null.
    sharedPageImages = getPageImages();

    PageHost& host = *this;
    // Six sound pages in tab order, so a sound page id is its index here and its tab index.
    soundPages = { std::make_unique<InputPage> (services, host, pageImages), std::make_unique<AmpPage> (services, host, pageImages),
                   std::make_unique<CabPage> (services, host, pageImages), std::make_unique<EffectsPage> (services, host, pageImages),
                   std::make_unique<ModulationPage> (pageImages), std::make_unique<OutputPage> (services, host, pageImages) };

    presetNameButton.onClick = [this] { onPresetNameClicked(); };
    // The preset's name is added to the title by the first timer tick, because shownPresetName
    // starts out different from any name.
    presetNameButton.setTitle ("Current preset"); // and its name from the first tick on

    setResizable (true, true);
    // Keeps the window at 16:9 while resizing.
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (16.0 / 9.0);
    setResizeLimits (EditorCanvas::minWidth, EditorCanvas::minHeight, EditorCanvas::maxWidth, EditorCanvas::maxHeight);
    setSize (EditorCanvas::initialWidth, EditorCanvas::initialHeight);

    // Widgets are built before the timer and the MIDI listener start, so neither sees an empty
    // canvas.
    build();
    startTimerHz (30);
    services.midi.addListener (this);
}

SuvelEditor::~SuvelEditor()
{
    // Stops the timer first so no tick touches members while they are torn down.
    stopTimer();
    services.midi.removeListener (this);
    // With the editor gone, no learn menu would show that learning is active, so it is cancelled.
    services.midi.cancelLearning(); // nothing would show that it listens
    actionLearnMenus.clear();
    // Blocks until a running search ends, because closing does not interrupt it.
    promptSearch.waitForSearchThread(); // a running search is not interrupted: closing waits for it
    tunerPanel.reset();
    updatePanel.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // Dialogs are closed before the look is cleared, because they draw with that look.
    closeDialogs();
    advancedControls.reset();
    // The list box drops its model before the editor's members are destroyed.
    library.getPresetListBox().setModel (nullptr);
    for (auto& widget : pageWidgets)
        widget.reset();
    pageWidgets.clear();
    setLookAndFeel (nullptr);
}

//==============================================================================
void SuvelEditor::resized()
{
    applyCanvasTransform();
}

// The content component always keeps the canvas size and only its transform changes. The focus
// ring covers the untransformed window.
void SuvelEditor::applyCanvasTransform()
{
    content.setBounds (0, 0, EditorCanvas::width, EditorCanvas::height);
    content.setTransform (EditorCanvas::transformFor (getWidth(), getHeight()));
    focusRing.setBounds (getLocalBounds());
}

void SuvelEditor::repaintCanvasArea (juce::Rectangle<float> area)
{
    // Maps a canvas rectangle into window coordinates and widens it by 2 pixels so the edges the
    // scale rounds are still repainted.
    repaint (area.transformedBy (content.getTransform()).getSmallestIntegerContainer().expanded (2));
}

void SuvelEditor::paint (juce::Graphics& g)
{
    // Fills the whole window, including the bars left around a scaled canvas, before switching to
    // canvas coordinates.
    g.fillAll (Palette::background);
    g.addTransform (EditorCanvas::transformFor (getWidth(), getHeight()));

    pageShown().paint (g);
    // The header and footer are painted after the page, so they cover anything the page draws
    // there.
    paintHeaderAndFooter (g);
}

//==============================================================================
SoundPage& SuvelEditor::soundPage (int page) noexcept
{
    // Any id outside 0..5 is clamped to the nearest page, so 7 gives the Output page.
    return *soundPages[(size_t) juce::jlimit (0, 5, page)];
}

Page& SuvelEditor::pageShown() noexcept
{
    switch (currentPage)
    {
        case EditorPage::Presets:    return presetsPage;
        case EditorPage::Settings:   return settingsPage;
        case EditorPage::TonePrompt: return tonePromptPage;
        // Any id that is not Presets, Settings or Tone Prompt is taken as a sound page index.
        default:                     return soundPage (currentPage);
    }
}

// Remembers the sound page being left, so Escape and the toggling buttons can return to it.
void SuvelEditor::setPage (int page)
{
    if (EditorPage::isSoundPage (currentPage))
        lastSoundPage = currentPage;

    showPage (page);

    // Arriving on the Tone Prompt page without results arms a live search for the kept text and
    // tags.
    if (currentPage == EditorPage::TonePrompt && ! tonePromptPage.isShowingResults())
        tonePromptPage.scheduleLiveSearch();
}

// Invalidating first means a search still running is dropped when it finishes. Unlike setPage,
// this never arms a live search.
void SuvelEditor::showPage (int page)
{
    promptSearch.invalidate();
    currentPage = page;
    build();
    repaint();
}

bool SuvelEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    return currentPage == EditorPage::Cab;
}

void SuvelEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // Checks the page again as well as the cast, so drops only ever reach the Cab page.
    if (auto* cab = dynamic_cast<CabPage*> (soundPages[(size_t) EditorPage::Cab].get()); cab != nullptr && currentPage == EditorPage::Cab)
        cab->loadDroppedFiles (files);
}

void SuvelEditor::rebuildPage()
{
    build();
    repaint();
}

// Learn menus are cleared before the widgets are destroyed, because each menu holds a reference to
// its button. Any open advanced panel closes with the rebuild.
void SuvelEditor::build()
{
    advancedControls.reset();
    actionLearnMenus.clear();

    for (auto& widget : pageWidgets)
        widget.reset();
    pageWidgets.clear();

    library.hide();
    tonePromptPage.hide();

    content.addAndMakeVisible (presetNameButton);
    presetNameButton.setBounds (514, 22, 430, 48);
    ButtonStyle { ButtonChrome::presetName }.applyTo (presetNameButton);

    PageCanvas canvas (services, content, pageWidgets, currentPage);
    buildHeaderAndFooter (canvas);
    pageShown().build (canvas);

    if (EditorPage::isSoundPage (currentPage))
        canvas.addPageButton ("Advanced", { 378, 25, 44, 44 }, [this] { onAdvancedClicked(); }, false,
                              { ButtonChrome::raised, ButtonIcon::advanced })
            ->setTitle ("Advanced controls");

    // Newly added widgets sit above the tuner, so a visible tuner is raised again.
    if (tunerPanel != nullptr && tunerPanel->isVisible())
        tunerPanel->toFront (false);

    // Widgets made during the rebuild pick up the editor's look here.
    content.sendLookAndFeelChange();
    applyCanvasTransform();

    titleFromNames (content);
    // 92 and 824 are where the header ends and the footer begins, as drawn in
    // paintHeaderAndFooter.
    setReadingOrder (content, 92, 824);
}

//==============================================================================
void SuvelEditor::buildHeaderAndFooter (PageCanvas& canvas)
{
    const char* const tabCaptions[] = { "INPUT", "AMP", "CAB", "FX", "MOD", "OUTPUT" };
    const auto heart = juce::String::charToString ((juce::juce_wchar) 0x2661);
    const ButtonStyle nav { ButtonChrome::nav };
    const ButtonStyle footer { ButtonChrome::footer };
    // Sets a button's name and tooltip and returns the same button, so the call can be nested
    // inside addActionLearnMenu.
    const auto named = [] (juce::TextButton* button, const juce::String& name, const juce::String& tooltip)
    {
        button->setName (name);
        button->setTooltip (tooltip);
        return button;
    };

    addActionLearnMenu (named (canvas.addPageButton ("<", { 433, 27, 32, 38 }, [this] { onPreviousPreset(); }, false,
                                                    { ButtonChrome::nav, ButtonIcon::previous }),
                               "Previous preset", "Previous preset"),
                        MidiAction::previousPreset);
    addActionLearnMenu (named (canvas.addPageButton (">", { 949, 27, 32, 38 }, [this] { onNextPreset(); }, false,
                                                    { ButtonChrome::nav, ButtonIcon::next }),
                               "Next preset", "Next preset"),
                        MidiAction::nextPreset);
    hideFromScreenReaders (*canvas.addCaption ("BYPASS", { 333, 839, 64, 35 }, 12.0f)); // the switch says it
    // The bypass switch itself carries the accessible name, so the caption above is hidden from
    // screen readers.
    canvas.addParameterControl (ParameterIndex::globalBypass, { 392, 833, 82, 48 }, true);

    const char* const tabTitles[] = { "Input page", "Amp page", "Cab page", "Effects page", "Modulation page", "Output page" };
    // Tabs are spaced 71 units apart from x = 1045, so tab 5 sits at 1400. A tab is highlighted
    // when its index equals the current page.
    for (int i = 0; i < 6; ++i)
        canvas.addPageButton (tabCaptions[i], { 1045 + 71 * i, 25, 68, 44 }, [this, i] { onPageTab (i); }, i == currentPage, nav)
            ->setTitle (tabTitles[i]);

    canvas.addPageButton ("Settings", { 1495, 25, 88, 42 }, [this] { onSettingsClicked(); }, currentPage == EditorPage::Settings,
                          { ButtonChrome::nav, ButtonIcon::settings })
        ->setTitle ("Settings page");
    hideFromScreenReaders (*canvas.addCaption ("INPUT", { 40, 838, 64, 38 }, 13.0f));
    // The Input page shows the same choice: the footer's is told apart by where it is.
    if (auto* footerMode = canvas.addParameterControl (ParameterIndex::inputMode, { 107, 833, 218, 48 }, true))
        footerMode->setAccessibleTitle (controlTitle (ParameterIndex::inputMode) + " (footer)");
    canvas.addParameterControl (ParameterIndex::tempoBpm, { 646, 833, 130, 48 }, true);
    canvas.addParameterControl (ParameterIndex::tempoSource, { 792, 833, 132, 48 }, true);

    // Starts with the shared metronome flag, and the timer keeps it in step afterwards.
    metronomeButton = canvas.addPageButton ("Click", { 930, 838, 48, 36 }, [this] { onMetronomeClicked(); },
                                            services.controls.metronomeEnabled.load(), footer);
    metronomeButton->setTooltip ("Practice metronome: four beats, first beat accented. Follows BPM; not DAW bar position.");
    metronomeButton->setTitle ("Metronome");
    addActionLearnMenu (metronomeButton, MidiAction::metronome);

    canvas.addPageButton ("Save", { 987, 27, 49, 38 }, [this] { onSaveClicked(); }, false)->setTitle ("Save preset");
    // The heart's starting state comes from the library, and the timer updates it afterwards.
    favoriteButton = named (canvas.addPageButton (heart, { 473, 27, 35, 38 }, [this] { onFavoriteClicked(); },
                                                  isCurrentPresetFavorite (services.library), { ButtonChrome::nav, ButtonIcon::favorite }),
                            "Favorite preset", "Add or remove the current preset from Favorites");
    canvas.addPageButton ("Tone Prompt", { 1145, 834, 170, 44 }, [this] { onTonePromptClicked(); },
                          currentPage == EditorPage::TonePrompt, { ButtonChrome::footer, ButtonIcon::tonePrompt });
    canvas.addPageButton ("Presets  >", { 1364, 834, 194, 44 }, [this] { onPresetsClicked(); },
                          currentPage == EditorPage::Presets, { ButtonChrome::footer, ButtonIcon::presetsFolder })
        ->setTitle ("Presets");
    auto* tap = canvas.addPageButton ("Tap", { 500, 834, 135, 44 }, [this] { onTapTempo(); }, false,
                                      { ButtonChrome::footer, ButtonIcon::tapTempo });
    tap->setTooltip ("Tap at least three beats to set the internal tempo");
    tap->setTitle ("Tap tempo");
    addActionLearnMenu (tap, MidiAction::tapTempo);
    addActionLearnMenu (canvas.addPageButton ("Tuner", { 1017, 834, 102, 44 }, [this] { onTunerClicked(); }, false,
                                              { ButtonChrome::footer, ButtonIcon::tuner }),
                        MidiAction::tuner);
}

// Ignores a null button, so a control that was not created gets no learn menu.
void SuvelEditor::addActionLearnMenu (juce::Component* button, MidiAction action)
{
    if (button != nullptr)
        actionLearnMenus.push_back (std::make_unique<MidiLearnMenu> (*button, services.midi, MidiTarget::action (action)));
}

void SuvelEditor::paintHeaderAndFooter (juce::Graphics& g)
{
    g.setColour (Palette::background);
    g.fillRect (0, 0, 1600, 92);
    // Draws a fixed source region of page image 13 into the header band.
    drawPageImage (g, pageImages, 13, { 35, 16, 320, 63 }, { 76, 178, 2015, 399 });
    g.setColour (Palette::border.withAlpha (0.5f));
    g.drawHorizontalLine (91, 0.0f, 1600.0f);

    fillVerticalGradient (g, Palette::surface, 824.0f, juce::Colour (0xffece3d6), 900.0f, { 0.0f, 824.0f, 1600.0f, 76.0f });
    g.setColour (Palette::border.withAlpha (0.45f));
    g.drawHorizontalLine (824, 32.0f, 1568.0f);
    // Thin separators between the footer's control groups.
    for (int x : { 487, 983, 1338 })
        g.drawVerticalLine (x, 843.0f, 870.0f);
}

//==============================================================================
void SuvelEditor::timerCallback()
{
    // The update panel opens by itself only once per editor.
    if (! updateNoticeShown && services.updates.isUpdateAvailable())
    {
        updateNoticeShown = true;
        openUpdatePanel();
    }

    if (! pageImagesCopied && sharedPageImages != nullptr)
    {
        pageImages = *sharedPageImages;
        pageImagesCopied = true;
        repaint();
    }

    const auto name = services.library.getPresetName();
    // The text and title are set only when the name changes, not on every tick.
    if (name != shownPresetName)
    {
        shownPresetName = name;
        presetNameButton.setButtonText (name);
        presetNameButton.setTitle ("Current preset: " + name);
    }

    const int variant = services.sound.getVisualVariant();
    if (variant != shownVisualVariant)
    {
        shownVisualVariant = variant;
        repaint();
    }

    // Toggle states are set without notification, so the resync never runs the buttons' click
    // handlers.
    if (favoriteButton != nullptr)
        favoriteButton->setToggleState (isCurrentPresetFavorite (services.library), juce::dontSendNotification);

    if (metronomeButton != nullptr)
        metronomeButton->setToggleState (services.controls.metronomeEnabled.load(), juce::dontSendNotification);

    // The Settings page lists the mappings: it is built again once a change has settled.
    if (std::exchange (midiSetupShownStale, false) && currentPage == EditorPage::Settings)
        rebuildPage();

    tonePromptPage.pollToneSearch();
    pageShown().tick();
}

//==============================================================================
bool SuvelEditor::keyPressed (const juce::KeyPress& key)
{
    // Access shortcuts are checked first. One of them, Cmd+F, comes back into this method as
    // Ctrl+K.
    if (keyPressedForAccess (key))
        return true;

    const int code = key.getKeyCode();
    const bool ctrl = key.getModifiers().isCtrlDown();

    if (ctrl && (code == 'T' || code == 't'))
    {
        toggleTuner();
        return true;
    }

    if (ctrl && (code == 'K' || code == 'k'))
    {
        // On the Tone Prompt page itself, Ctrl+K rebuilds the page and, without results, re-arms
        // the live search.
        setPage (EditorPage::TonePrompt); // on the Tone Prompt page itself, a rebuild
        return true;
    }

    if (code != juce::KeyPress::escapeKey)
        return false;

    // Escape closes one thing per press, in this priority order: MIDI learning, the advanced
    // panel, the tuner, then the page.
    if (services.midi.getLearningTarget().isValid())
    {
        services.midi.cancelLearning();
        return true;
    }

    if (advancedControls != nullptr && advancedControls->isVisible())
    {
        advancedControls->setVisible (false);
        return true;
    }

    if (tunerPanel != nullptr && tunerPanel->isVisible())
    {
        tunerPanel->showTuner (false);
        return true;
    }

    // Escape leads from the Tone Prompt to the library (dropping a running search), and from the
    // library and the settings back to the sound page shown last; on a sound page it goes on.
    if (currentPage == EditorPage::TonePrompt)
    {
        showPage (EditorPage::Presets);
        return true;
    }

    // On a sound page, Escape is reported as unhandled so it can reach other key handlers.
    if (EditorPage::isSoundPage (currentPage))
        return false;

    showPage (lastSoundPage);
    return true;
}

bool SuvelEditor::keyPressedForAccess (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const auto mods = key.getModifiers();
    // Combinations that include Alt are left alone.
    const bool command = mods.isCommandDown() && ! mods.isAltDown();

    if (command && code >= '1' && code <= '6')
    {
        // Keys 1 to 6 map to page ids 0 to 5, the sound pages in tab order.
        setPage (code - '1');
        return true;
    }

    if (command && (code == 'F' || code == 'f'))
        return keyPressed (juce::KeyPress ('K', juce::ModifierKeys::ctrlModifier, 0)); // as Ctrl+K

    if (command && (code == 'P' || code == 'p'))
    {
        setPage (EditorPage::Presets);
        return true;
    }

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Space and Shift+F10 are handled only when focus lies inside this editor.
    if (focused == nullptr || ! isParentOf (focused))
        return false;

    // Space presses the focused button as Enter does (the framework's buttons take only Enter).
    if (code == juce::KeyPress::spaceKey && ! mods.isAnyModifierKeyDown())
        if (auto* button = dynamic_cast<juce::Button*> (focused); button != nullptr && button->isEnabled())
        {
            button->triggerClick();
            return true;
        }

    // Shift+F10 opens the playlist menu of the selected preset, as a right click on its row does.
    const bool menuKey = code == juce::KeyPress::F10Key && mods.isShiftDown();
    if (menuKey && currentPage == EditorPage::Presets && focused == &library.getPresetListBox())
    {
        presetsPage.showPlaylistMenuForSelection();
        return true;
    }

    return false;
}

//==============================================================================
void SuvelEditor::showMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    // Made through this editor's look, which the box keeps (see closeDialogs).
    juce::AlertWindow::showMessageBoxAsync (icon, title, message, {}, this,
                                            juce::ModalCallbackFunction::create ([giveBack = focusReturner()] (int) { giveBack(); }));
}

void SuvelEditor::closeDialogs()
{
    // Dialogs are desktop windows that would outlive the look they draw with.
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Walks the modal list backwards, because exitModalState removes entries and would shift later
    // indices. Only dialogs drawing with this editor's look are closed.
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* dialog = modal.getModalComponent (i); dialog != nullptr && &dialog->getLookAndFeel() == &look)
        {
            dialog->setVisible (false);
            dialog->setLookAndFeel (nullptr);
            dialog->exitModalState (0);
        }
}

void SuvelEditor::openUpdatePanel()
{
    // The panel is created once, hidden, inside the canvas so it scales, and it is then reused.
    if (updatePanel == nullptr)
    {
        updatePanel = std::make_unique<UpdatePanel> (services.updates);
        content.addChildComponent (*updatePanel);
        updatePanel->setBounds (480, 145, 640, 600);
        updatePanel->sendLookAndFeelChange();
        titleFromNames (*updatePanel);
    }

    updatePanel->setVisible (true);
    updatePanel->toFront (true);
    // Each opening brings the panel to the front and hands it to panelFocus.
    panelFocus.panelShown (*updatePanel);
}

void SuvelEditor::toggleTuner()
{
    if (tunerPanel == nullptr)
    {
        tunerPanel = std::make_unique<TunerPanel> (services);
        content.addChildComponent (*tunerPanel);
        tunerPanel->sendLookAndFeelChange(); // its widgets were made under the framework's look
        tunerPanel->setBounds (950, 430, 440, 376);
        // The tuner is created hidden, so the toggle below shows it on the first call.
        tunerPanel->showTuner (false);
        titleFromNames (*tunerPanel);
    }

    tunerPanel->showTuner (! tunerPanel->isVisible());
    // Focus moves to the tuner only when it opens.
    if (tunerPanel->isVisible())
        panelFocus.panelShown (*tunerPanel);
}

//==============================================================================
void SuvelEditor::onPreviousPreset()
{
    const int index = services.library.getCurrentPreset().index;
    // Does not wrap: at the first preset nothing happens.
    if (index > 0)
        services.sound.applyPreset (index - 1);
}

void SuvelEditor::onNextPreset()
{
    const auto contents = services.library.getContents();
    // Does not wrap: with 10 presets, index 9 gives 10 < 10, so nothing happens.
    if (contents.current.index + 1 < contents.presets.size())
        services.sound.applyPreset (contents.current.index + 1);
}

void SuvelEditor::onPageTab (int page)
{
    setPage (page);
}

void SuvelEditor::onSettingsClicked()
{
    // Pressing Settings while on Settings returns to the last sound page.
    setPage (currentPage == EditorPage::Settings ? lastSoundPage : (int) EditorPage::Settings);
}

void SuvelEditor::onPresetsClicked()
{
    setPage (currentPage == EditorPage::Presets ? lastSoundPage : (int) EditorPage::Presets);
}

void SuvelEditor::onPresetNameClicked()
{
    onPresetsClicked(); // the name toggles the library as "Presets  >" does
}

void SuvelEditor::onTonePromptClicked()
{
    setPage (EditorPage::TonePrompt);
}

void SuvelEditor::onMetronomeClicked()
{
    auto& enabled = services.controls.metronomeEnabled;
    bool expected = enabled.load();
    // On failure, compare_exchange_weak reloads expected, so the loop flips the flag even if
    // another thread changes it meanwhile. Afterwards, expected holds the value from before the
    // flip.
    while (! enabled.compare_exchange_weak (expected, ! expected)) {}

    if (metronomeButton != nullptr)
        metronomeButton->setToggleState (! expected, juce::dontSendNotification);
}

void SuvelEditor::onSaveClicked()
{
    // The callback given to savePreset switches to the Presets page.
    presetFiles.savePreset ([this] { setPage (EditorPage::Presets); });
}

void SuvelEditor::onFavoriteClicked()
{
    auto& presets = services.library;
    const auto current = presets.getPreset (presets.getCurrentPreset().index);
    // With no current preset, for example an out-of-range index, there is nothing to toggle.
    if (current.isVoid())
        return;

    if (! presets.toggleFavorite (current["id"].toString()))
        showMessageBox (juce::MessageBoxIconType::WarningIcon, "Suvel library", presets.getStatusMessage());

    // The heart itself follows through the timer.
    if (currentPage == EditorPage::Presets)
        presetsPage.applyLibraryFilter();
}

void SuvelEditor::onTapTempo()
{
    registerTap (juce::Time::getMillisecondCounterHiRes());
}

void SuvelEditor::registerTap (double milliseconds)
{
    // The tap counter yields a tempo only once enough taps have come in. The tempo source is set
    // before the BPM value.
    if (const auto bpm = services.sound.getTapTempo().tap (milliseconds))
    {
        services.sound.setParameterValue (ParameterIndex::tempoSource, 1.0f);
        services.sound.setParameterValue (ParameterIndex::tempoBpm, *bpm);
    }
}

void SuvelEditor::onTunerClicked()
{
    toggleTuner();
}

void SuvelEditor::midiActionFired (MidiAction action)
{
    // For the metronome action, only the button is resynced from the shared flag, and the flag is
    // not changed here.
    if (action == MidiAction::tuner)
        toggleTuner();
    else if (action == MidiAction::metronome && metronomeButton != nullptr)
        metronomeButton->setToggleState (services.controls.metronomeEnabled.load(), juce::dontSendNotification);
}

void SuvelEditor::midiSetupChanged()
{
    // Only sets a flag. The timer rebuilds the Settings page at most once per tick.
    midiSetupShownStale = true;
}

void SuvelEditor::onAdvancedClicked()
{
    // A second press hides the open panel.
    if (advancedControls != nullptr && advancedControls->isVisible())
    {
        advancedControls->setVisible (false);
        return;
    }

    // A new panel is made on each opening, replacing any hidden one. It shows the advanced
    // controls for the current sound page's prefixes.
    advancedControls = std::make_unique<AdvancedControls> (services, soundPage (currentPage).advancedPrefixes());
    content.addAndMakeVisible (*advancedControls);
    advancedControls->sendLookAndFeelChange();
    advancedControls->setBounds (364, 108, 650, 684);
    advancedControls->toFront (true);
    titleFromNames (*advancedControls);
    panelFocus.panelShown (*advancedControls);
}
