#pragma once

namespace suvel
{

/** The practice metronome of the block renderer: four beats to the bar, the first accented,
    counted from the moment it starts (not from the host's bar). A click is a 25 ms windowed sine
    burst, 1760 Hz on the first beat and 1320 Hz on the others; a click that has begun runs to its
    end even when the metronome stops. */
class PracticeMetronome
{
public:
    /** Silent, and the next start begins a new bar. */
    void reset() noexcept;

    /** Once per block: whether it runs, at the sample rate and the tempo (clamped to 20..300 BPM).
        A start sounds an accented click on the block's first sample. */
    void startBlock (bool wanted, double sampleRate, float bpm) noexcept;

    /** The click's value at the next sample; 0 between clicks. */
    float nextSample() noexcept;

    /** Whether it neither runs nor sounds a click: every nextSample() of the block is 0. */
    bool isSilent() const noexcept { return ! metronomeRunning && clickSample < 0; }

private:
    double metronomePhase = 1.0;      // position in the current beat, in beats
    double clickRate = 48000.0;       // the rate that times the click
    double metronomeIncrement = 0.0;  // beats per sample
    int clickSample = -1;             // next sample of the sounding click; -1: silent
    int metronomeBeat = 0;            // number of the next beat, 0..3
    bool metronomeRunning = false;    // it ran in the previous block
    bool clickAccent = false;         // the sounding click is the first beat of the bar
};

} // namespace suvel
