#pragma once

namespace suvel
{

/** Stereo-linked noise gate: a fast peak detector, hysteresis with hold, and a gain in dB that
    glides towards its target with separate opening and closing times. */
class NoiseGate
{
public:
    struct Settings
    {
        float thresholdDb = -60.0f;
        float attackMs = 1.0f;
        float holdMs = 30.0f;
        float releaseMs = 100.0f;
        float rangeDb = 60.0f;
    };

    void prepare (double sampleRate) noexcept;

    /** Closed, 0 dB gain, empty detector and no hold. */
    void reset() noexcept;

    /** Coefficients and thresholds for the coming slice. */
    void setup (const Settings& settings) noexcept;

    /** One sample: feeds the detector with the larger magnitude of the two channels and returns
        the linear gate gain. */
    float processSample (float left, float right) noexcept
    {
        const float d = absolute (left) > absolute (right) ? absolute (left) : absolute (right);
        const float c = d > envelope ? detectorAttack : detectorRelease;
        envelope = c * envelope + (1.0f - c) * d;

        // Clearly above the opening level or clearly 6 dB under the threshold the outcome is known
        // without the logarithm; the margins are far wider than its rounding.
        if (envelope >= certainlyOpen)
        {
            open = true;
            holdCounter = holdSamples;
            return glide (0.0f);
        }

        if (envelope <= certainlyClosed)
        {
            if (holdCounter > 0)
                --holdCounter;
            else
                open = false;

            return glide (open ? 0.0f : -settings.rangeDb);
        }

        return applyLevel (levelDb (envelope));
    }

    /** Runs the state machine and the gain glide on a detector level given in dB. */
    float applyLevel (float level) noexcept;

    static float levelDb (float envelopeValue) noexcept;

    bool isOpen() const noexcept { return open; }
    float getGainDb() const noexcept { return gainDb; }
    float getEnvelope() const noexcept { return envelope; }
    int getHoldCounter() const noexcept { return holdCounter; }

private:
    static float absolute (float x) noexcept { return x < 0.0f ? -x : x; }

    /** Moves the gain in dB one sample towards the target and returns the linear gain. */
    float glide (float target) noexcept;

    double sampleRate = 48000.0;
    Settings settings;
    float detectorAttack = 0.0f, detectorRelease = 0.0f;
    float gainAttack = 0.0f, gainRelease = 0.0f;
    float openLevel = -57.0f;
    float certainlyOpen = 0.0f, certainlyClosed = 0.0f; // detector values with a known outcome
    int holdSamples = 0;
    bool configured = false; // the coefficients belong to settings and sampleRate

    float envelope = 0.0f;
    float gainDb = 0.0f;
    float gain = 1.0f;
    int holdCounter = 0;
    bool open = false;
};

} // namespace suvel
