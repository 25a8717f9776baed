#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace suvel::bench
{

/** The comparable chain of Debian's guitarix-lv2 suite, hosted through the framework's LV2 hosting:
    stereo amplifier, cabinet (a mono plug-in, so one per side), stereo chorus, stereo delay and
    stereo reverb, each set up so that it does its work. */
class PeerChain
{
public:
    PeerChain();
    ~PeerChain();

    /** Loads, prepares and sets up every plug-in, then lets their background work settle. False,
        with the reason in getStatus(), when a plug-in is missing or refuses to load. */
    bool prepare (double sampleRate, int blockSize);

    /** Both channels in place through the whole chain; n is at most the prepared block size. */
    void process (float* left, float* right, int n) noexcept;

    /** Runs the signal (mono, fed to both sides) through the chain and checks that every plug-in
        gives a finite, non-silent output that differs from its input: a plug-in that bypasses or
        mutes itself would make the chain look cheaper than it is. False with the reason in
        getStatus(). */
    bool checkEveryPlugInWorks (const std::vector<float>& signal);

    const juce::String& getStatus() const noexcept { return status; }

private:
    struct Slot
    {
        juce::String name;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        int channel = -1; // -1: both sides; 0 or 1: the one side a mono plug-in works on
    };

    void processSlot (Slot& slot, float* left, float* right, int n) noexcept;
    void settle (int blockSize);

    std::unique_ptr<juce::LV2PluginFormat> format;
    std::vector<Slot> slots;
    juce::MidiBuffer midi;
    int preparedBlockSize = 0;
    juce::String status;
};

} // namespace suvel::bench
