#pragma once

#include "editor/pages/Page.h"
#include "editor/pages/PageHost.h"

#include <memory>

namespace suvel
{

/** The Cab page: cabinet and microphone choices on their cards, each with "<" and ">" cyclers, and
    the positions, room and filters on the deck. Impulse responses load into the microphones' two
    slots ("Load IR..." on the cards, or files dropped on the page); while "Custom IR" plays them,
    their names stand in the cards and the position knobs, which do nothing to them, are dimmed. */
class CabPage : public SoundPage
{
public:
    CabPage (const EditorServices&, PageHost&, const PageImages&);
    ~CabPage() override;

    void build (PageCanvas&) override;
    void paint (juce::Graphics&) override;
    void tick() override;
    juce::StringArray advancedPrefixes() const override { return { "cab." }; }

    /** Loads dropped files: the first into Mic 1, a second into Mic 2. */
    void loadDroppedFiles (const juce::StringArray& files);

private:
    /** Steps a choice through its first three entries, wrapping around; the cabinet, while
        "Custom IR" plays, steps Mic 1 through the last IR folder instead. */
    void onCycleChoice (int parameterIndex, int step);
    void chooseImpulseFile (int slot);
    bool loadImpulseFile (int slot, const juce::File& file);
    void clearImpulses();

    /** What the page shows of the responses, to rebuild when it changes. */
    juce::String shownResponses() const;
    bool playsResponses() const;

    EditorServices services;
    PageHost& host;
    const PageImages& images;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::String builtResponses;
};

} // namespace suvel
