#pragma once

namespace suvel
{

/** The guitar signal chain for one stereo stream. The chain itself is not wired in yet:
    processing leaves the audio untouched and reports no latency. */
class SoundEngine
{
public:
    SoundEngine() = default;

    void prepare (double newSampleRate);
    void reset();
    void process (float* left, float* right, int numSamples, const float* parameters, bool bypassed) noexcept;

    double sampleRate = 48000.0;
    int maxLatency = 0;
    int lookahead = 0;
};

} // namespace suvel
