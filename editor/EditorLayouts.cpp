// The header, the footer and the six sound pages, placed on the 1600 x 900 canvas.

#include "editor/SuvelEditor.h"

using namespace suvel;

namespace
{
const char* const tabCaptions[] = { "INPUT", "AMP", "CAB", "FX", "MOD", "OUTPUT" };
const char* const pedalNames[] = { "GATE", "CHORUS", "DELAY", "REVERB" };
const int pedalKnobs[] = { ParameterIndex::gateThreshold, ParameterIndex::chorusMix, ParameterIndex::delayMix, ParameterIndex::reverbMix };
const int pedalSwitches[] = { ParameterIndex::gateEnabled, ParameterIndex::chorusEnabled, ParameterIndex::delayEnabled, ParameterIndex::reverbEnabled };

const char* const sectionDescriptions[] = {
    "A quieter signal.\nLet each note breathe.",
    "Dreamy movement\nand dimension.",
    "Rhythmic echoes\nthat follow your playing.",
    "Space and depth.\nLet your notes linger.",
};

const int sectionControls[4][5] = {
    { ParameterIndex::gateThreshold, ParameterIndex::gateAttack, ParameterIndex::gateHold, ParameterIndex::gateRelease, ParameterIndex::gateRange },
    { ParameterIndex::chorusRate, ParameterIndex::chorusDepth, ParameterIndex::chorusMix, ParameterIndex::chorusLowcut, ParameterIndex::chorusHighcut },
    { ParameterIndex::delayTime, ParameterIndex::delayFeedback, ParameterIndex::delayMix, ParameterIndex::delayLowcut, ParameterIndex::delayHighcut },
    { ParameterIndex::reverbType, ParameterIndex::reverbDecay, ParameterIndex::reverbPredelay, ParameterIndex::reverbMix, ParameterIndex::reverbHighcut },
};
} // namespace

void SuvelEditor::buildHeaderAndFooter()
{
    const auto heart = juce::String::charToString ((juce::juce_wchar) 0x2661);

    addPageButton ("<", { 433, 27, 32, 38 }, [this] { onPreviousPreset(); }, false);
    addPageButton (">", { 949, 27, 32, 38 }, [this] { onNextPreset(); }, false);
    addCaption ("BYPASS", { 333, 839, 64, 35 }, 12.0f);
    addParameterControl (ParameterIndex::globalBypass, { 392, 833, 82, 48 }, true);

    for (int i = 0; i < 6; ++i)
        addPageButton (tabCaptions[i], { 1045 + 71 * i, 25, 68, 44 }, [this, i] { onPageTab (i); }, i == currentPage);

    addPageButton ("Settings", { 1495, 25, 88, 42 }, [this] { onSettingsClicked(); }, currentPage == EditorPage::Settings);
    addCaption ("INPUT", { 40, 838, 64, 38 }, 13.0f);
    addParameterControl (ParameterIndex::inputMode, { 107, 833, 218, 48 }, true);
    addParameterControl (ParameterIndex::tempoBpm, { 646, 833, 130, 48 }, true);
    addParameterControl (ParameterIndex::tempoSource, { 792, 833, 132, 48 }, true);

    auto* click = addPageButton ("Click", { 930, 838, 48, 36 }, [this] { onMetronomeClicked(); },
                                 processor.metronomeEnabled.load());
    click->setTooltip ("Practice metronome: four beats, first beat accented. Follows BPM; not DAW bar position.");

    addPageButton ("Save", { 987, 27, 49, 38 }, [this] { onSaveClicked(); }, false);
    addPageButton (heart, { 473, 27, 35, 38 }, [this] { onFavoriteClicked(); }, false);
    addPageButton ("Tone Prompt", { 1145, 834, 170, 44 }, [this] { onTonePromptClicked(); },
                   currentPage == EditorPage::TonePrompt);
    addPageButton ("Presets  >", { 1364, 834, 194, 44 }, [this] { onPresetsClicked(); },
                   currentPage == EditorPage::Presets);
    addPageButton ("Tap", { 500, 834, 135, 44 }, [this] { onTapTempo(); }, false);
    addPageButton ("Tuner", { 1017, 834, 102, 44 }, [this] { onTunerClicked(); }, false);
}

void SuvelEditor::buildSoundPage()
{
    switch (currentPage)
    {
        case EditorPage::Input:      buildInputPage(); break;
        case EditorPage::Amp:        buildAmpPage(); break;
        case EditorPage::Cab:        buildCabPage(); break;
        case EditorPage::Effects:    buildEffectsPage(); break;
        case EditorPage::Modulation: buildModulationPage(); break;
        default:                     buildOutputPage(); break;
    }

    addPageButton ("Advanced", { 378, 25, 44, 44 }, [this] { onAdvancedClicked(); }, false);
}

void SuvelEditor::buildInputPage()
{
    addParameterControl (ParameterIndex::inputTrim, { 35, 600, 175, 194 }, false);
    addParameterControl (ParameterIndex::gateEnabled, { 230, 599, 180, 70 }, false);
    addParameterControl (ParameterIndex::gateThreshold, { 244, 665, 150, 135 }, false);
    addParameterControl (ParameterIndex::inputImpedance, { 460, 610, 180, 180 }, false);
    addParameterControl (ParameterIndex::inputMode, { 685, 633, 222, 115 }, false);
    addParameterControl (ParameterIndex::inputLowcut, { 965, 610, 164, 180 }, false);
    addParameterControl (ParameterIndex::inputPhase, { 1160, 605, 160, 85 }, false);
    addParameterControl (ParameterIndex::inputMono, { 1160, 700, 160, 85 }, false);
    addCaption ("RAW INPUT", { 1380, 610, 180, 30 }, 18.0f);
}

void SuvelEditor::buildAmpPage()
{
    const int knobs[] = { ParameterIndex::ampGain, ParameterIndex::ampBass, ParameterIndex::ampMiddle, ParameterIndex::ampTreble, ParameterIndex::ampPresence };
    for (int k = 0; k < 5; ++k)
        addParameterControl (knobs[k], { 40 + 162 * k, 618, 140, 180 }, false);

    addParameterControl (ParameterIndex::ampMaster, { 850, 606, 156, 192 }, false);
    addParameterControl (ParameterIndex::ampChannel, { 1036, 618, 190, 90 }, false);
    addParameterControl (ParameterIndex::ampBlend, { 1245, 618, 140, 180 }, false);
    addParameterControl (ParameterIndex::ampLevel, { 1430, 618, 140, 180 }, false);
    addParameterControl (ParameterIndex::ampEnabled, { 1078, 720, 100, 65 }, false);
}

void SuvelEditor::buildCabPage()
{
    addParameterControl (ParameterIndex::cabModel, { 80, 190, 208, 82 }, false);
    addCaption ("PROCEDURAL VOICING\n\nCabinet, microphone and position shape the tone. Original IR recordings pending.",
                { 72, 284, 230, 146 }, 16.0f);
    addParameterControl (ParameterIndex::cabMic1, { 1334, 190, 208, 82 }, false);
    addParameterControl (ParameterIndex::cabMic2, { 1334, 367, 208, 82 }, false);

    struct Cycler { int index; int leftX, rightX, y; };
    const Cycler cyclers[] = {
        { ParameterIndex::cabModel, 51, 290, 223 },
        { ParameterIndex::cabMic1, 1305, 1544, 223 },
        { ParameterIndex::cabMic2, 1305, 1544, 400 },
    };
    for (const auto& cycler : cyclers)
    {
        const auto& label = parameterRegistry()[(size_t) cycler.index].label;
        for (int step : { -1, 1 })
        {
            const int index = cycler.index;
            auto* button = addPageButton (step < 0 ? "<" : ">", { step < 0 ? cycler.leftX : cycler.rightX, cycler.y, 28, 44 },
                                          [this, index, step] { onCycleChoice (index, step); }, false);
            const auto name = (step < 0 ? "Previous " : "Next ") + label;
            button->setName (name);
            button->setTooltip (name);
        }
    }

    addCaption ("Mic voicing and off-axis colour", { 1320, 289, 235, 32 }, 14.0f);
    addCaption ("Blend both microphones in Advanced", { 1320, 466, 235, 32 }, 13.0f);

    const int deck[] = { ParameterIndex::cabPosition1, ParameterIndex::cabPosition2, ParameterIndex::cabRoom, ParameterIndex::cabRoomSize,
                                 ParameterIndex::cabLowcut, ParameterIndex::cabHighcut, ParameterIndex::cabLevel, ParameterIndex::cabMix };
    for (int k = 0; k < 8; ++k)
        addParameterControl (deck[k], { 35 + 194 * k, 609, 168, 184 }, false);
}

void SuvelEditor::buildEffectsPage()
{
    for (int j = 0; j < 4; ++j)
    {
        auto* name = addPageButton (pedalNames[j], { 198 + 318 * j, 365, 240, 45 }, nullptr, j == fxSection);
        name->setInterceptsMouseClicks (false, false);
        name->setWantsKeyboardFocus (false);
        addParameterControl (pedalKnobs[j], { 264 + 322 * j, 235, 120, 135 }, true);
        addParameterControl (pedalSwitches[j], { 260 + 322 * j, 480, 128, 55 }, true);
    }

    auto selector = std::make_unique<juce::ComboBox>();
    selector->setName ("FX parameter section");
    selector->addItemList ({ "GATE", "CHORUS", "DELAY", "REVERB" }, 1);
    selector->setSelectedId (fxSection + 1, juce::dontSendNotification);
    selector->setBounds (64, 631, 235, 38);
    auto* box = selector.get();
    selector->onChange = [this, box] { onFxSectionChanged (*box); };
    content.addAndMakeVisible (*selector);
    pageWidgets.push_back (std::move (selector));

    const int section = juce::jlimit (0, 3, fxSection);
    auto* description = addCaption (sectionDescriptions[section], { 64, 677, 220, 68 }, 19.0f);
    description->setColour (juce::Label::textColourId, Palette::mutedInk);

    const int xs[] = { 330, 575, 820, 1065, 1310 };
    for (int k = 0; k < 5; ++k)
        addParameterControl (sectionControls[section][k], { xs[k], 610, 185, 185 }, false);
}

void SuvelEditor::buildModulationPage()
{
    addCaption ("M O D U L A T I O N   &   M O V E M E N T", { 380, 128, 840, 42 }, 21.0f)
        ->setJustificationType (juce::Justification::centred);
    addCaption ("L I F E   I N   E V E R Y   N O T E", { 460, 173, 680, 26 }, 15.0f)
        ->setJustificationType (juce::Justification::centred);

    addParameterControl (ParameterIndex::chorusMix, { 70, 195, 184, 184 }, false);
    if (auto* chorusSwitch = addParameterControl (ParameterIndex::chorusEnabled, { 112, 355, 125, 81 }, false))
        chorusSwitch->getCaption().setText ({}, juce::dontSendNotification);

    addCaption ("T R E M O L O", { 60, 514, 255, 32 }, 17.0f)->setJustificationType (juce::Justification::centred);
    addParameterControl (ParameterIndex::modTremRate, { 32, 560, 150, 184 }, false);
    addParameterControl (ParameterIndex::modTremDepth, { 185, 560, 150, 184 }, false);
    addParameterControl (ParameterIndex::modWidth, { 1345, 190, 190, 185 }, false);
    addParameterControl (ParameterIndex::modMotion, { 1280, 420, 142, 170 }, false);
    addParameterControl (ParameterIndex::modShimmer, { 1430, 420, 142, 170 }, false);
    addParameterControl (ParameterIndex::modBlend, { 1360, 620, 160, 174 }, false);
}

void SuvelEditor::buildOutputPage()
{
    addParameterControl (ParameterIndex::outputLevel, { 692, 236, 220, 244 }, false);

    const int deck[] = { ParameterIndex::outputWidth, ParameterIndex::outputMix, ParameterIndex::outputMono, ParameterIndex::outputPhase, ParameterIndex::outputLimiter, ParameterIndex::outputCeiling };
    for (int k = 0; k < 6; ++k)
        addParameterControl (deck[k], { 35 + 216 * k, 575, 175, 146 }, false);

    addParameterControl (ParameterIndex::outputRouting, { 185, 733, 260, 80 }, false);
    addParameterControl (ParameterIndex::engineQuality, { 745, 733, 270, 80 }, false);
    addParameterControl (ParameterIndex::outputDither, { 1280, 733, 270, 80 }, false);
    addCaption ("OUTPUT", { 1380, 577, 150, 30 }, 18.0f);
}
