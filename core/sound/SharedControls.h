#pragma once

#include <array>
#include <atomic>

namespace suvel
{

/** What the editor, the tuner and the audio thread share besides the parameters, lock-free from
    any thread: the tuner's choices, the practice metronome's switch and the level meters. */
struct SharedControls
{
    std::atomic<bool> muteWhileTuning { false };
    std::atomic<bool> metronomeEnabled { false };
    std::atomic<int> tunerTuningIndex { 0 };
    std::atomic<int> tunerStringIndex { 0 };
    /** The largest magnitude of the last block, left and right, before and after the processing. */
    std::array<std::atomic<float>, 2> inputPeak {}, outputPeak {};
};

} // namespace suvel
