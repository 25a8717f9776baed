#pragma once

#include "engine/dsp/SliceRamp.h"

#include <type_traits>

namespace suvel
{

/** The most samples a stage is given at once; prepare sizes every scratch buffer for it. */
constexpr int maxSliceSize = 512;

/** The samples of one slice, both channels, processed in place. */
struct StereoSlice
{
    float* left = nullptr;
    float* right = nullptr;
    int numSamples = 0;
};

/*  Every stage of the sound engine's chain has one shape, which isChainStage checks:

    - `Settings`: a plain struct of the stage's values for one slice, in the registry's units, with
      defaults the stage can run on. A value the engine ramps across the slice is a SliceRamp; the
      stage reads it at slicePosition (i, numSamples). Stages know no parameter ids: the engine fills
      their settings (engine/StageSettings.h).
    - prepare (double sampleRate): fixes the rate and sizes everything the stage needs for slices of
      up to maxSliceSize samples (delay lines, oversamplers, scratch space), then resets. The only
      call that allocates; an allocation failure propagates as std::bad_alloc.
    - reset(): back to the state prepare left: silent lines and filters, envelopes and phases at
      their start. What comes out after a reset depends on nothing that went in before it.
    - setup (const Settings&): takes the values of the coming slice (filter designs, coefficients,
      targets); once per slice, before process.
    - process (StereoSlice): runs the slice's samples in place. No allocation, no lock, no exception;
      a non-finite input sample leaves nothing behind in the stage's state.

    A stage with long tails (delay, reverb) also has clearTails(), which silences them and nothing
    else, for the engine's full bypass.

    State that belongs to one channel is held per channel, index 0 left and 1 right, so that one
    channel's state can be copied onto the other's; state the channels share (a linked detector, a
    network both feed) is held once. */
template <typename Stage>
constexpr bool isChainStage = std::is_aggregate_v<typename Stage::Settings>
                           && std::is_same_v<decltype (&Stage::prepare), void (Stage::*) (double)>
                           && std::is_same_v<decltype (&Stage::reset), void (Stage::*)() noexcept>
                           && std::is_same_v<decltype (&Stage::setup), void (Stage::*) (const typename Stage::Settings&) noexcept>
                           && std::is_same_v<decltype (&Stage::process), void (Stage::*) (StereoSlice) noexcept>;

/** One slice through a stage: its settings, then its samples. */
template <typename Stage>
void runStage (Stage& stage, const typename Stage::Settings& settings, StereoSlice slice) noexcept
{
    static_assert (isChainStage<Stage>, "a stage of the chain has the shape StageContract.h describes");
    stage.setup (settings);
    stage.process (slice);
}

} // namespace suvel
