#pragma once

#include "engine/dsp/StereoBiquad.h"

namespace suvel
{

/** The amplifier's tone controls for both channels: bass (a low shelf at 120 Hz), middle (a peak
    at 750 Hz), treble (a high shelf at 3.2 kHz) and presence (a high shelf at 4.5 kHz). The modeled
    amps put presence after their power stage and the other three before it, and run the filters
    (getFilter) in their own chains; a capture plays all four over one channel at a time with
    process(). Nothing here allocates or locks. */
class ToneStack
{
public:
    enum Band { bass = 0, middle, treble, presence, numBands };

    /** The controls' boosts (positive) and cuts in dB. */
    struct Controls
    {
        double bassDb = 0.0, middleDb = 0.0, trebleDb = 0.0, presenceDb = 0.0;
    };

    /** Sets the rate the filters run at and starts them from silence. */
    void prepare (double sampleRate) noexcept;

    /** Both channels start from silence. */
    void reset() noexcept;

    /** Redesigns the filters whose control changed; the states stay, so this may come every slice. */
    void setControls (const Controls& controls) noexcept;

    /** All four bands in a row over n samples of one channel, in place. */
    void process (int channel, float* samples, int n) noexcept;

    /** Gives the right channel the left channel's state. */
    void copyLeftToRight() noexcept;

    /** Whether both channels hold the same state, bit for bit. */
    bool channelsMatch() const noexcept;

    StereoBiquad& getFilter (Band band) noexcept { return filters[band]; }

private:
    StereoBiquad filters[numBands];
    double rate = 48000.0;
};

} // namespace suvel
