#include "editor/SuvelEditor.h"

#include "editor/widgets/AdvancedControls.h"
#include "editor/pages/AmpPage.h"
#include "editor/pages/CabPage.h"
#include "editor/pages/EffectsPage.h"
#include "editor/pages/InputPage.h"
#include "editor/pages/ModulationPage.h"
#include "editor/pages/OutputPage.h"
#include "editor/pages/SettingsPage.h"
#include "editor/widgets/TunerPanel.h"
#include "update/UpdatePanel.h"

using namespace suvel;

juce::AffineTransform suvel::EditorCanvas::transformFor (int windowWidth, int windowHeight)
{
    const float s = juce::jmin ((float) windowWidth / (float) width, (float) windowHeight / (float) height);
    return juce::AffineTransform::scale (s).translated (((float) windowWidth - (float) width * s) / 2.0f,
                                                        ((float) windowHeight - (float) height * s) / 2.0f);
}

//==============================================================================
SuvelEditor::SuvelEditor (SuvelProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), promptSearch (p.presetList)
{
    setLookAndFeel (&look);
    addAndMakeVisible (content);
    content.setInterceptsMouseClicks (false, true);

    sharedPageImages = getPageImages();

    PageHost& host = *this;
    soundPages = { std::make_unique<InputPage> (processor, host, pageImages), std::make_unique<AmpPage> (processor, pageImages),
                   std::make_unique<CabPage> (processor, pageImages), std::make_unique<EffectsPage> (processor, host, pageImages),
                   std::make_unique<ModulationPage> (pageImages), std::make_unique<OutputPage> (processor, host, pageImages) };
    settingsPage = std::make_unique<SettingsPage> (processor, host, pageImages);

    searchBox.setFont (uiFont (20.0f));
    searchBox.setTextToShowWhenEmpty ("Describe tone, playing style, and effects...", Palette::mutedInk);
    searchBox.onTextChange = [this] { onSearchTextChanged(); };
    searchBox.onReturnKey = [this] { onSearchReturnKey(); };
    // The box keeps Escape from its parents: pass it on to the editor's own keys.
    searchBox.onEscapeKey = [this] { keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); };

    presetListBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    presetListBox.setRowHeight (44);
    presetListBox.setOutlineThickness (0);

    statusLabel.setColour (juce::Label::textColourId, Palette::mutedInk);
    statusLabel.setFont (uiFont (16.0f));

    presetNameButton.onClick = [this] { onPresetNameClicked(); };
    loadButton.onClick = [this] { onLoadClicked(); };
    findButton.onClick = [this] { onFindClicked(); };

    collectionBox.addItemList ({ "Installed", "Factory", "My Presets", "Favorites" }, 1);
    collectionBox.setSelectedId (1);
    collectionBox.setName ("Search collection");
    collectionBox.onChange = [this] { onCollectionChanged(); };

    searchBox.setName ("Tone description");
    searchBox.setTooltip ("Up to 500 characters. Enter to search.");
    counterLabel.setName ("Description character count");

    setResizable (true, true);
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (16.0 / 9.0);
    setResizeLimits (EditorCanvas::minWidth, EditorCanvas::minHeight, EditorCanvas::maxWidth, EditorCanvas::maxHeight);
    setSize (EditorCanvas::initialWidth, EditorCanvas::initialHeight);

    build();
    startTimerHz (30);
}

SuvelEditor::~SuvelEditor()
{
    stopTimer();
    promptSearch.waitForSearchThread(); // a running search is not interrupted: closing waits for it
    tunerPanel.reset();
    updatePanel.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    closeDialogs();
    advancedControls.reset();
    presetListBox.setModel (nullptr);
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

void SuvelEditor::applyCanvasTransform()
{
    content.setBounds (0, 0, EditorCanvas::width, EditorCanvas::height);
    content.setTransform (EditorCanvas::transformFor (getWidth(), getHeight()));
}

void SuvelEditor::rebuildPage()
{
    build();
    repaint();
}

void SuvelEditor::repaintCanvasArea (juce::Rectangle<float> area)
{
    repaint (area.transformedBy (content.getTransform()).getSmallestIntegerContainer().expanded (2));
}

Page& SuvelEditor::pageShown()
{
    if (currentPage == EditorPage::Settings)
        return *settingsPage;
    return *soundPages[(size_t) juce::jlimit (0, 5, currentPage)];
}

//==============================================================================
void SuvelEditor::setPage (int page)
{
    if (EditorPage::isSoundPage (currentPage))
        lastSoundPage = currentPage;

    promptSearch.invalidate();
    currentPage = page;
    build();

    if (currentPage == EditorPage::TonePrompt && ! showingResults)
        scheduleLiveSearch();

    repaint();
}

void SuvelEditor::build()
{
    advancedControls.reset();

    for (auto& widget : pageWidgets)
        widget.reset();
    pageWidgets.clear();

    for (juce::Component* shared : { (juce::Component*) &collectionBox, (juce::Component*) &counterLabel,
                                     (juce::Component*) &searchBox, (juce::Component*) &presetListBox,
                                     (juce::Component*) &statusLabel, (juce::Component*) &findButton,
                                     (juce::Component*) &loadButton })
        shared->setVisible (false);
    searchBox.setIndents (16, 12);

    content.addAndMakeVisible (presetNameButton);
    presetNameButton.setBounds (514, 22, 430, 48);
    presetNameButton.getProperties().set (ButtonChrome::preset, true);

    PageCanvas canvas (processor, content, pageWidgets, currentPage);
    buildHeaderAndFooter (canvas);

    switch (currentPage)
    {
        case EditorPage::Presets:    buildLibrarySidebar (canvas); buildPresetsPage (canvas); break;
        case EditorPage::TonePrompt: buildLibrarySidebar (canvas); buildTonePromptPage (canvas); break;
        default:                     pageShown().build (canvas); break;
    }

    if (EditorPage::isSoundPage (currentPage))
        canvas.addPageButton ("Advanced", { 378, 25, 44, 44 }, [this] { onAdvancedClicked(); }, false);

    if (tunerPanel != nullptr && tunerPanel->isVisible())
        tunerPanel->toFront (false);

    content.sendLookAndFeelChange();
    applyCanvasTransform();
}

//==============================================================================
void SuvelEditor::timerCallback()
{
    if (! updateNoticeShown && processor.updateService.isUpdateAvailable())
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

    const auto name = processor.getPresetName();
    if (name != shownPresetName)
    {
        shownPresetName = name;
        presetNameButton.setButtonText (name);
    }

    const int variant = processor.visualVariant.load();
    if (variant != shownVisualVariant)
    {
        shownVisualVariant = variant;
        repaint();
    }

    const bool favourite = isCurrentPresetFavorite (processor);
    for (auto& widget : pageWidgets)
        if (auto* button = dynamic_cast<juce::Button*> (widget.get()))
            if (button->getProperties()[ButtonChrome::icon].toString() == ButtonChrome::favoriteIcon)
                button->setToggleState (favourite, juce::dontSendNotification);

    pollToneSearch();

    if (currentPage == EditorPage::TonePrompt)
    {
        // An armed live search waits for the one in flight to be collected above.
        if (promptSearch.isLiveSearchDue (juce::Time::getMillisecondCounterHiRes()))
            beginSearch();

        counterLabel.setText (juce::String (searchBox.getText().length()) + " / 500", juce::dontSendNotification);
        findButton.setEnabled (searchBox.getText().trim().isNotEmpty() || ! selectedTags.isEmpty());
    }

    if (currentPage != EditorPage::Presets && currentPage != EditorPage::TonePrompt)
        pageShown().tick();
}

//==============================================================================
bool SuvelEditor::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool ctrl = key.getModifiers().isCtrlDown();

    if (ctrl && (code == 'T' || code == 't'))
    {
        toggleTuner();
        return true;
    }

    if (ctrl && (code == 'K' || code == 'k'))
    {
        if (EditorPage::isSoundPage (currentPage))
            lastSoundPage = currentPage;
        promptSearch.invalidate();
        currentPage = EditorPage::TonePrompt;
        build();
        if (! showingResults)
            scheduleLiveSearch();
        repaint();
        return true;
    }

    if (code != juce::KeyPress::escapeKey)
        return false;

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

    if (currentPage == EditorPage::TonePrompt)
    {
        promptSearch.invalidate();
        promptSearch.invalidate();
        currentPage = EditorPage::Presets;
        build();
        repaint();
        return true;
    }

    if (EditorPage::isSoundPage (currentPage))
        return false;

    promptSearch.invalidate();
    currentPage = lastSoundPage;
    build();
    repaint();
    return true;
}

//==============================================================================
void SuvelEditor::showMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    // Made through this editor's look, which the box keeps (see closeDialogs).
    juce::AlertWindow::showMessageBoxAsync (icon, title, message, {}, this);
}

void SuvelEditor::closeDialogs()
{
    // Dialogs are desktop windows that would outlive the look they draw with.
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* dialog = modal.getModalComponent (i); dialog != nullptr && &dialog->getLookAndFeel() == &look)
        {
            dialog->setVisible (false);
            dialog->setLookAndFeel (nullptr);
            dialog->exitModalState (0);
        }
}

//==============================================================================
void SuvelEditor::openUpdatePanel()
{
    if (updatePanel == nullptr)
    {
        updatePanel = std::make_unique<UpdatePanel> (processor.updateService);
        content.addChildComponent (*updatePanel);
        updatePanel->setBounds (480, 145, 640, 600);
        updatePanel->sendLookAndFeelChange();
    }

    updatePanel->setVisible (true);
    updatePanel->toFront (true);
}

void SuvelEditor::toggleTuner()
{
    if (tunerPanel == nullptr)
    {
        tunerPanel = std::make_unique<TunerPanel> (processor);
        content.addChildComponent (*tunerPanel);
        tunerPanel->sendLookAndFeelChange(); // its widgets were made under the framework's look
        tunerPanel->setBounds (950, 430, 440, 376);
        tunerPanel->showTuner (false);
    }

    tunerPanel->showTuner (! tunerPanel->isVisible());
}
