/*
 * Mirrors an update service in a fixed-size card. The four buttons forward straight to the
 * service, and a repeating timer copies the service's status text and its busy, available and
 * ready flags into the label and the buttons' enabled states. Between polls the panel remembers
 * nothing, so each button shows whatever the last poll read. Painting draws only the card, the
 * title, the version line and the section heading. Layout uses fixed pixel positions inside the
 * 640 x 600 size set at construction.
 */
#include "editor/update/UpdatePanel.h"

#include "core/ProgramVersion.h"
#include "editor/look/PanelPalette.h"

namespace suvel
{

namespace
{
    constexpr int refreshIntervalMs = 250;
} // namespace

UpdatePanel::UpdatePanel (UpdateControl& updateService) : service (updateService)
{
    checkButton.onClick = [this] { service.checkForUpdate(); };
    downloadButton.onClick = [this] { service.downloadUpdate(); };
    // A failed launch shows nothing: the installer stays ready, so the button stays enabled.
    installButton.onClick = [this] { service.installUpdate(); };
    closeButton.onClick = [this] { setVisible (false); };

    for (auto* child : std::initializer_list<juce::Component*> { &updateStatusLabel, &checkButton, &downloadButton,
                                                                 &installButton, &closeButton })
        addAndMakeVisible (child);

    updateStatusLabel.setJustificationType (juce::Justification::topLeft);
    setSize (640, 600);

    startTimer (refreshIntervalMs);
    // Runs one poll at once so the label and buttons are right before the first 250 ms tick
    // arrives.
    timerCallback();
}

UpdatePanel::~UpdatePanel()
{
    // Stops polling before the members that the callback touches are destroyed, so no poll runs
    // during teardown.
    stopTimer();
}

void UpdatePanel::timerCallback()
{
    updateStatusLabel.setText (service.getUpdateStatus(), juce::dontSendNotification);

    const bool busy = service.isBusy();
    checkButton.setEnabled (! busy);
    // Download needs an idle service and an update found, and install needs an idle service and a
    // ready installer, so a busy service disables all three action buttons.
    downloadButton.setEnabled (! busy && service.isUpdateAvailable());
    installButton.setEnabled (! busy && service.isInstallerReady());
}

void UpdatePanel::paint (juce::Graphics& g)
{
    paintPanelCard (g, getLocalBounds().toFloat(), 16.0f, 1.5f);

    auto font = PanelPalette::displayFont (28.0f);
    g.setFont (font);
    g.drawText (title, 28, 22, 510, 40, juce::Justification::centredLeft, true);

    font.setHeight (16.0f);
    g.setFont (font);
    g.setColour (PanelPalette::mutedInk);
    g.drawText (juce::String ("Suvel ") + programVersion, 28, 70, 510, 24, juce::Justification::centredLeft, true);

    font.setHeight (14.0f);
    g.setFont (font);
    g.drawHorizontalLine (363, 28.0f, 612.0f);
    g.drawText ("UPDATES", 28, 375, 510, 26, juce::Justification::centredLeft, true);
}

void UpdatePanel::resized()
{
    updateStatusLabel.setBounds (28, 409, 584, 50);
    checkButton.setBounds (28, 470, 182, 38);
    downloadButton.setBounds (221, 470, 186, 38);
    installButton.setBounds (418, 470, 194, 38);
    closeButton.setBounds (468, 535, 144, 38);
}

} // namespace suvel
