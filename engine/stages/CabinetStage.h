#pragma once

#include "engine/dsp/StereoBiquad.h"
#include "engine/dsp/RoomReflections.h"
#include "engine/stages/CabinetImpulses.h"
#include "engine/stages/StageContract.h"

#include <array>

namespace suvel
{

/** Looks up a three-entry table through a smoothed choice value, gliding linearly between
    neighbouring entries, so a model or microphone change sweeps the filters instead of
    jumping. Values outside 0..2 are clamped. */
double interpolateChoiceTable (double t0, double t1, double t2, double choice) noexcept;

/** The cabinet: a model made of three filters, two placed microphones mixed by a balance,
    stereo early reflections of a small room, a low cut and a high cut, then blended with the
    amplifier output and levelled. The filters keep running while the cabinet is switched
    off, so switching it on fades the running sound in. While impulse responses make the whole
    cabinet sound, the model and microphone filters rest instead; they start from rest as the
    responses' share falls, which fades them in. */
class CabinetStage
{
public:
    /** Slice values of the cabinet, in the registry's units. */
    struct Settings
    {
        float model = 0.0f;       // 0 Bloom 2x12, 1 Suvel 1x12, 2 Obsidian 4x12, 3 Custom IR (sounds as 2 with no IR)
        float mic1 = 0.0f;        // 0 Condenser 87, 1 Ribbon 121, 2 Dynamic 57
        float position1 = 60.0f;  // % from the cone centre to the edge
        float mic2 = 1.0f;
        float position2 = 35.0f;
        float micBalance = 50.0f; // %: 0 microphone 1 only, 100 microphone 2 only
        float room = 28.0f;       // %
        float roomSize = 1.0f;    // 0 Small, 1 Medium, 2 Large
        float lowCut = 80.0f;     // Hz
        float highCut = 8500.0f;  // Hz
        SliceRamp mix { 100.0f, 100.0f };     // %: how much of the cabinet replaces the amplifier sound
        SliceRamp enabled { 1.0f, 1.0f };
        SliceRamp levelGain { 1.0f, 1.0f };   // linear
    };

    /** Fixes the rate and sizes the room lines. Allocates. */
    void prepare (double sampleRate);

    /** Clears every filter state and the room lines. */
    void reset() noexcept;

    /** Designs both channels' filters from the slice values. */
    void setup (const Settings& settings) noexcept;

    /** The amplifier output in, the cabinet sound out. The channels do not interact, except
        through a stereo impulse response. */
    void process (StereoSlice slice) noexcept;

    /** The impulse responses that replace the model and microphones while "Custom IR" is chosen. */
    CabinetImpulses& getImpulses() noexcept { return impulses; }

private:
    /** The filters of both channels, held in registers while a slice runs. */
    struct Lanes
    {
        explicit Lanes (CabinetStage& s) noexcept
            : modelHighPass (s.modelHighPass), modelLowPass (s.modelLowPass), modelPeak (s.modelPeak),
              mic1LowPass (s.mic1LowPass), mic1Peak (s.mic1Peak), mic2LowPass (s.mic2LowPass), mic2Peak (s.mic2Peak),
              roomLowPass (s.roomLowPass), lowCut (s.lowCut), highCut (s.highCut)
        {
        }

        StereoChain<1> modelHighPass, modelLowPass, modelPeak;
        StereoChain<1> mic1LowPass, mic1Peak, mic2LowPass, mic2Peak;
        StereoChain<1> roomLowPass, lowCut, highCut;

        /** The model and microphone filters from rest, while nothing of them is heard. */
        void restModel() noexcept
        {
            for (auto* f : { &modelHighPass, &modelLowPass, &modelPeak, &mic1LowPass, &mic1Peak, &mic2LowPass, &mic2Peak })
                f->reset();
        }

        void save() noexcept
        {
            for (auto* f : { &modelHighPass, &modelLowPass, &modelPeak, &mic1LowPass, &mic1Peak, &mic2LowPass,
                             &mic2Peak, &roomLowPass, &lowCut, &highCut })
                f->save();
        }
    };

    /** The model and microphones over samples begin..end of the slice, into micMix. */
    void runModel (Lanes& lanes, StereoSlice slice, float (&micMix)[2][maxSliceSize], int begin, int end) noexcept;

    std::array<StereoBiquad*, 10> allFilters() noexcept
    {
        return { &modelHighPass, &modelLowPass, &modelPeak, &mic1LowPass, &mic1Peak,
                 &mic2LowPass, &mic2Peak, &roomLowPass, &lowCut, &highCut };
    }

    StereoBiquad modelHighPass, modelLowPass, modelPeak;
    StereoBiquad mic1LowPass, mic1Peak, mic2LowPass, mic2Peak;
    StereoBiquad roomLowPass, lowCut, highCut;
    RoomReflections room;
    CabinetImpulses impulses;
    bool impulsesChosen = false;
    SliceRamp mix, enabled, levelGain;
    double sampleRate = 48000.0;
    float balance = 0.5f;
    float roomAmount = 0.0f;
};

static_assert (isChainStage<CabinetStage>);

} // namespace suvel
