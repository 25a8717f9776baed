/*
 * Hosts six LV2 plug-ins through JUCE in a fixed order and runs both channels through them in
 * place. prepare loads each plug-in from a URI built on a shared prefix, prepares it and applies
 * its text settings, then runs silent blocks so background work can finish. prepare has to succeed
 * before process or checkEveryPlugInWorks do any work. processSlot is the one path audio takes
 * into a plug-in: it hands over both channels, or only the side a mono plug-in owns. The status
 * string holds the reason for any failure, or each plug-in's levels after a check passes.
 */
#include "bench/peer/PeerChain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <thread>
#include <utility>

namespace suvel::bench
{

namespace
{
    // One parameter assignment, passed through the plug-in's own text-to-value conversion, so
    // enumeration labels and plain numbers take the same call.
    struct Setting
    {
        const char* parameter; // the port's name as the plug-in declares it
        const char* value;     // plain value, or the label of an enumeration
    };

    // The channel field follows Slot: -1 hands the plug-in both sides, 0 or 1 only that side;
    // empty settings leave the plug-in at its defaults.
    struct PlugInSpec
    {
        const char* name;
        const char* uri;
        int channel;
        std::initializer_list<Setting> settings;
    };

    const juce::String uriPrefix = "http://guitarix.sourceforge.net/plugins/";

    // Settings comparable to the whole chain of our benchmark: a driven amplifier, a cabinet, a
    // chorus, a dotted-eighth ping-pong delay and a reverb, all audible. The amplifier keeps its
    // own cabinet simulation on, as it comes (switching it off saves the peer about a tenth).
    const PlugInSpec& spec (int index)
    {
        // The order here is the processing order, since each slot takes the previous one's output;
        // both cabinet entries load the same plug-in, one per side.
        static const PlugInSpec specs[] = {
            { "amplifier", "gx_amp_stereo#GUITARIX_ST", -1,
              { { "PreGain", "6" }, { "Drive", "0.7" }, { "Distortion", "40" } } },
            { "cabinet left", "gx_cabinet#CABINET", 0, {} },
            { "cabinet right", "gx_cabinet#CABINET", 1, {} },
            { "chorus", "gx_chorus_stereo#_chorus_stereo", -1, {} },
            { "delay", "gx_delay_stereo#_delay_stereo", -1,
              { { "Mode", "pingpong" }, { "L Time", "375" }, { "R Time", "375" } } },
            { "reverb", "gx_zita_rev1_stereo#_zita_rev1_stereo", -1, { { "DRY_WET_MIX", "-0.4" } } },
        };
        // No bounds check: index must be below numPlugIns, which has to match the number of
        // entries above.
        return specs[index];
    }

    constexpr int numPlugIns = 6;

    // Compares display names, cut to 128 characters, exactly; the first parameter with that name
    // wins, and nullptr means no parameter has it.
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (128) == name)
                return parameter;

        return nullptr;
    }
}

PeerChain::PeerChain() = default;

// Lets each loaded plug-in release its resources before the unique pointers in the slots destroy
// the instances.
PeerChain::~PeerChain()
{
    for (auto& slot : slots)
        if (slot.plugin != nullptr)
            slot.plugin->releaseResources();
}

bool PeerChain::prepare (double sampleRate, int blockSize)
{
    slots.clear();
    format = std::make_unique<juce::LV2PluginFormat>();
    // Kept for checkEveryPlugInWorks, which renders in blocks of exactly this size.
    preparedBlockSize = blockSize;

    for (int i = 0; i < numPlugIns; ++i)
    {
        const auto& s = spec (i);
        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, uriPrefix + s.uri);

        // The first plug-in that fails stops preparation; slots already loaded stay, and status
        // names only that plug-in.
        if (types.isEmpty())
        {
            status = "peer plug-in " + uriPrefix + s.uri + " is not installed (Debian package guitarix-lv2)";
            return false;
        }

        juce::String error;
        Slot slot;
        slot.name = s.name;
        slot.channel = s.channel;
        slot.plugin = format->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

        if (slot.plugin == nullptr)
        {
            status = "peer plug-in " + juce::String (s.uri) + " did not load: " + error;
            return false;
        }

        // The hosting re-creates the instance on prepare, so the settings follow it.
        slot.plugin->enableAllBuses();
        slot.plugin->prepareToPlay (sampleRate, blockSize);

        for (const auto& setting : s.settings)
        {
            auto* parameter = findParameter (*slot.plugin, setting.parameter);

            if (parameter == nullptr)
            {
                status = "peer plug-in " + juce::String (s.uri) + " has no parameter " + setting.parameter;
                return false;
            }

            // getValueForText turns the label or number into the normalised value that the
            // parameter stores.
            parameter->setValueNotifyingHost (parameter->getValueForText (setting.value));
        }

        slots.push_back (std::move (slot));
    }

    // The settings above may start background rebuilds, so settle runs before the chain is
    // reported ready.
    settle (blockSize);
    status = {};
    return true;
}

void PeerChain::settle (int blockSize)
{
    // The amplifier and the cabinet build their convolvers on the host's worker thread after a
    // change; give it time, with blocks running so that its answers are delivered.
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);

    // Twenty rounds of twenty silent blocks, each round followed by a 10 ms sleep: at least 200 ms
    // of waiting and 400 blocks processed.
    for (int round = 0; round < 20; ++round)
    {
        for (int block = 0; block < 20; ++block)
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            process (left.data(), right.data(), blockSize);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

void PeerChain::processSlot (Slot& slot, float* left, float* right, int n) noexcept
{
    float* both[] = { left, right };

    if (slot.channel < 0)
    {
        juce::AudioBuffer<float> buffer (both, 2, n);
        slot.plugin->processBlock (buffer, midi);
    }
    else
    {
        // both + channel points at that side's pointer, so a one-channel buffer wraps left or
        // right without copying.
        juce::AudioBuffer<float> buffer (both + slot.channel, 1, n);
        slot.plugin->processBlock (buffer, midi);
    }

    // Cleared after each plug-in so that events one plug-in writes into the shared buffer do not
    // reach the next.
    midi.clear();
}

void PeerChain::process (float* left, float* right, int n) noexcept
{
    for (auto& slot : slots)
        processSlot (slot, left, right, n);
}

bool PeerChain::checkEveryPlugInWorks (const std::vector<float>& signal)
{
    status = {};

    if (slots.empty())
    {
        status = "the peer chain is not prepared";
        return false;
    }

    struct Energies
    {
        double input = 0.0, output = 0.0, difference = 0.0;
        bool finite = true;
    };

    std::vector<Energies> energies (slots.size());
    const int blockSize = preparedBlockSize;
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    // Slots work in place, so each slot's input is copied here first; every plug-in is measured
    // against its own input, not against the dry signal.
    std::vector<float> before[2] = { std::vector<float> ((size_t) blockSize), std::vector<float> ((size_t) blockSize) };

    // Only whole blocks are used; a signal shorter than one block leaves every input energy at
    // zero, which fails below.
    for (size_t start = 0; start + (size_t) blockSize <= signal.size(); start += (size_t) blockSize)
    {
        std::copy (signal.begin() + (long) start, signal.begin() + (long) start + blockSize, left.begin());
        std::copy (left.begin(), left.end(), right.begin());

        for (size_t s = 0; s < slots.size(); ++s)
        {
            before[0] = left;
            before[1] = right;
            processSlot (slots[s], left.data(), right.data(), blockSize);

            auto& e = energies[s];
            const float* after[] = { left.data(), right.data() };

            for (int c = 0; c < 2; ++c)
            {
                if (slots[s].channel >= 0 && slots[s].channel != c)
                    continue;

                for (int i = 0; i < blockSize; ++i)
                {
                    const double x = before[c][(size_t) i], y = after[c][i];
                    e.finite = e.finite && std::isfinite (y);
                    e.input += x * x;
                    e.output += y * y;
                    e.difference += (y - x) * (y - x);
                }
            }
        }
    }

    for (size_t s = 0; s < slots.size(); ++s)
    {
        const auto& e = energies[s];
        // Energy relative to the input, in dB, with a tiny floor instead of a log of zero: output
        // as strong as the input gives 0 dB, and a difference a thousandth of the input gives -30
        // dB, the limit.
        const auto level = [&e] (double energy) { return 10.0 * std::log10 ((energy + 1.0e-30) / (e.input + 1.0e-30)); };
        const auto describe = "peer " + slots[s].name + ": output " + juce::String (level (e.output), 1)
                              + " dB, change " + juce::String (level (e.difference), 1) + " dB against its input";

        // Silent, non-finite or (nearly) unchanged output means the plug-in does not do its work.
        if (! e.finite || e.input <= 0.0 || level (e.output) < -60.0 || level (e.difference) < -30.0)
        {
            // The status then holds only this plug-in's description and drops those gathered so
            // far.
            status = describe + ": it does not process";
            return false;
        }

        // Descriptions of passing plug-ins build up, joined by semicolons, and remain the status
        // after success.
        status += (status.isEmpty() ? "" : "; ") + describe;
    }

    return true;
}

} // namespace suvel::bench
