#include "editor/EditorPanels.h"

// The tuner and update panels are separate units; until they are part of this build the
// factories make nothing and the editor's Tuner and update buttons do nothing visible.

namespace suvel
{

std::unique_ptr<juce::Component> createTunerPanel (SuvelProcessor&)
{
    return nullptr;
}

std::unique_ptr<juce::Component> createUpdatePanel (SuvelProcessor&)
{
    return nullptr;
}

void showTunerPanel (juce::Component& tunerPanel, bool shouldShow)
{
    tunerPanel.setVisible (shouldShow);
}

} // namespace suvel
