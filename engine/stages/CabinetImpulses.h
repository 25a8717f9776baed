#pragma once

#include "engine/impulse/ImpulseConvolver.h"

#include <memory>

namespace suvel
{

/** The cabinet's own responses: one slot per microphone of one convolver, which transforms the
    input once for both, blended by the microphone balance (a slot alone plays alone), and how
    much of the cabinet's sound they make.

    The loading thread hands kernels over (load, clear, install); the audio thread runs the slots
    and moves every weight in 50 ms linear ramps, so choosing the responses, adding a second one or
    clearing one never steps. A slot with nothing to play is not run; the convolver is not run when
    neither slot has anything to play, and its history is cleared as it falls silent, so a response
    arriving later starts clean. */
class CabinetImpulses
{
public:
    static constexpr int numSlots = 2;

    /** Sizes the convolver for the longest response at the rate. Allocates. */
    void prepare (double sampleRate);
    /** Clears the histories; the next slice takes its weights as they are asked for. */
    void reset() noexcept;

    /** Loading thread: crossfades a slot to a kernel, or to silence. */
    void load (int slot, std::unique_ptr<ImpulseKernel> kernel);
    void clear (int slot);
    /** While the audio thread is stopped: plays a kernel at once (null for none). */
    void install (int slot, std::unique_ptr<ImpulseKernel> kernel);
    /** Loading thread: deletes the kernels the audio thread is done with. */
    void collectRetired();

    /** Audio thread: whether anything is to be run or heard for this slice; when not, process
        need not be called. */
    bool isActive() const noexcept;

    /** Audio thread: the responses' sound of the input in irLeft/irRight and, per sample, the
        share of it in the cabinet's sound (0 the model alone, 1 the responses alone). `chosen`
        says whether the cabinet choice asks for the responses; with no response held it gets
        the model. balance is 0..1, as the microphones'. */
    void process (const float* left, const float* right, float* irLeft, float* irRight, float* weight, int numSamples,
                  bool chosen, float balance) noexcept;

private:
    ImpulseConvolver convolver { numSlots };
    float slotWeight[numSlots] {};
    float shareWeight = 0.0f;
    float step = 1.0f;
    bool adoptTargets = true;
};

} // namespace suvel
