// The header and the footer that every page shows, placed on the 1600 x 900 canvas.

#include "editor/SuvelEditor.h"

using namespace suvel;

namespace
{
// Places the header and footer widgets that every page shows: preset stepping, favorite and Save
// buttons, the six page tabs, Settings, bypass, input mode, tempo, the metronome, Tap, Tuner, Tone
// Prompt and Presets. Each button calls an on... handler, and tabs and page buttons light up from
// currentPage. The captions below are shown in tab order, so caption i belongs to page index i.
const char* const tabCaptions[] = { "INPUT", "AMP", "CAB", "FX", "MOD", "OUTPUT" };
} // namespace

void SuvelEditor::buildHeaderAndFooter (PageCanvas& canvas)
{
    // The favorite button's caption is one character built from its code point.
    const auto heart = juce::String::charToString ((juce::juce_wchar) 0x2661);

    canvas.addPageButton ("<", { 433, 27, 32, 38 }, [this] { onPreviousPreset(); }, false);
    canvas.addPageButton (">", { 949, 27, 32, 38 }, [this] { onNextPreset(); }, false);
    canvas.addCaption ("BYPASS", { 333, 839, 64, 35 }, 12.0f);
    canvas.addParameterControl (ParameterIndex::globalBypass, { 392, 833, 82, 48 }, true);

    // Tabs are 71 px apart, so tab 2 starts at 1187. Tab i calls onPageTab (i), which ties the tab
    // order to page indices 0 to 5.
    for (int i = 0; i < 6; ++i)
        canvas.addPageButton (tabCaptions[i], { 1045 + 71 * i, 25, 68, 44 }, [this, i] { onPageTab (i); }, i == currentPage);

    canvas.addPageButton ("Settings", { 1495, 25, 88, 42 }, [this] { onSettingsClicked(); }, currentPage == EditorPage::Settings);
    canvas.addCaption ("INPUT", { 40, 838, 64, 38 }, 13.0f);
    canvas.addParameterControl (ParameterIndex::inputMode, { 107, 833, 218, 48 }, true);
    canvas.addParameterControl (ParameterIndex::tempoBpm, { 646, 833, 130, 48 }, true);
    canvas.addParameterControl (ParameterIndex::tempoSource, { 792, 833, 132, 48 }, true);

    // The pointer is kept only to set a tooltip. The initial toggle state comes from
    // metronomeEnabled, and onMetronomeClicked later finds this button by its caption.
    auto* click = canvas.addPageButton ("Click", { 930, 838, 48, 36 }, [this] { onMetronomeClicked(); },
                                 processor.metronomeEnabled.load());
    click->setTooltip ("Practice metronome: four beats, first beat accented. Follows BPM; not DAW bar position.");

    canvas.addPageButton ("Save", { 987, 27, 49, 38 }, [this] { onSaveClicked(); }, false);
    canvas.addPageButton (heart, { 473, 27, 35, 38 }, [this] { onFavoriteClicked(); }, false);
    canvas.addPageButton ("Tone Prompt", { 1145, 834, 170, 44 }, [this] { onTonePromptClicked(); },
                   currentPage == EditorPage::TonePrompt);
    canvas.addPageButton ("Presets  >", { 1364, 834, 194, 44 }, [this] { onPresetsClicked(); },
                   currentPage == EditorPage::Presets);
    canvas.addPageButton ("Tap", { 500, 834, 135, 44 }, [this] { onTapTempo(); }, false);
    canvas.addPageButton ("Tuner", { 1017, 834, 102, 44 }, [this] { onTunerClicked(); }, false);
}
