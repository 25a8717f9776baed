// Counts heap allocations made while processBlock runs. Replacing the global operator new
// affects the whole executable, so this file lives in a test program of its own.

#include "CaptureFiles.h"
#include "TestSupport.h"

#include "engine/impulse/ImpulseConvolver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
    // Only the thread that calls processBlock counts; the tuner thread may allocate as it starts.
    thread_local bool counting = false;
    std::atomic<long> allocations { 0 };

    // Out of line so that a debugger can stop on a counted allocation.
    [[gnu::noinline]] void noteCountedAllocation()
    {
        allocations.fetch_add (1, std::memory_order_relaxed);
    }

    void* countedAllocation (std::size_t size)
    {
        if (counting)
            noteCountedAllocation();

        if (void* p = std::malloc (size > 0 ? size : 1))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{

struct CountingScope
{
    CountingScope() { allocations = 0; counting = true; }
    ~CountingScope() { counting = false; }
};

TEST (ProcessBlockAllocationTest, CounterSeesAllocations)
{
    long seen = 0;
    {
        CountingScope scope;
        auto* p = new int (3);
        delete p;
        seen = allocations.load();
    }
    EXPECT_EQ (seen, 1);
}

TEST (ProcessBlockAllocationTest, ProcessBlockNeverAllocates)
{
    suvel::test::TemporaryFolder library;
    auto processor = suvel::test::makeProcessor (library.getFile());
    auto& proc = *processor;

    proc.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 1300);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    double phase = 0.0;
    bool sameSides = false; // a mono source on both sides is computed once, then handed over to stereo

    auto fill = [&] (int numSamples)
    {
        buffer.setSize (2, numSamples, false, false, true);
        for (int i = 0; i < numSamples; ++i)
        {
            const float v = 0.3f * (float) std::sin (phase);
            phase += 0.05;
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, sameSides ? v : -v);
        }
    };

    long total = 0;
    auto render = [&] (int numSamples)
    {
        fill (numSamples);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
        {
            CountingScope scope;
            proc.processBlock (buffer, midi);
            total += allocations.load();
        }
        midi.clear();
    };

    proc.getSharedControls().metronomeEnabled = true;
    proc.getPitchTracker().active = true;

    for (int block = 0; block < 40; ++block)
        render (block % 3 == 0 ? 1300 : 256);

    // Preset-style changes: many values between two generation increments, then
    // an oversampling change and single automation moves.
    const int indices[] = { suvel::ParameterIndex::ampGain, suvel::ParameterIndex::delayEnabled,
                            suvel::ParameterIndex::reverbEnabled, suvel::ParameterIndex::chorusEnabled,
                            suvel::ParameterIndex::reverbType, suvel::ParameterIndex::delayTime,
                            suvel::ParameterIndex::modTremDepth, suvel::ParameterIndex::cabModel };

    for (int change = 0; change < 12; ++change)
    {
        proc.changeSound ([&]
        {
            for (int index : indices)
            {
                const auto& entry = suvel::parameterRegistry()[(size_t) index];
                const float t = (float) ((change * 7 + index) % 11) / 10.0f;
                proc.setParameterValue (index, entry.minimum + (entry.maximum - entry.minimum) * t);
            }
        });

        proc.setParameterValue (83, (float) (change % 4)); // engine.oversampling
        sameSides = change % 3 != 2;
        proc.setParameterValue (79, change % 5 == 4 ? 1.0f : 0.0f); // global.bypass

        for (int block = 0; block < 12; ++block)
            render (block % 4 == 0 ? 1300 : 128);
    }

    // Bypassed blocks and a zero-length one.
    fill (512);
    {
        CountingScope scope;
        proc.processBlockBypassed (buffer, midi);
        buffer.setSize (2, 0, false, false, true);
        proc.processBlock (buffer, midi);
        total += allocations.load();
    }

    EXPECT_EQ (total, 0);
    proc.releaseResources();
}

// Loading, replacing, switching and clearing a capture: built on this thread, handed to the
// engines inside processBlock, which allocates nothing for it.
TEST (ProcessBlockAllocationTest, CaptureSwapNeverAllocates)
{
    const auto models = suvel::test::sharedCaptures().getChildFile ("models");
    if (! models.isDirectory())
        GTEST_SKIP() << "no shared captures";

    suvel::test::TemporaryFolder library;
    auto processor = suvel::test::makeProcessor (library.getFile());
    auto& proc = *processor;
    proc.prepareToPlay (44100.0, 512); // resampled around the capture

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    long total = 0;
    double phase = 0.0;

    auto render = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 512; ++i, phase += 0.03)
            {
                buffer.setSample (0, i, 0.2f * (float) std::sin (phase));
                buffer.setSample (1, i, b % 8 < 4 ? buffer.getSample (0, i) : 0.1f * (float) std::sin (1.3 * phase));
            }

            CountingScope scope;
            proc.processBlock (buffer, midi);
            total += allocations.load();
        }
    };

    render (4);
    ASSERT_TRUE (proc.loadCaptureFile (models.getChildFile ("wavenet.nam")));
    render (12);
    ASSERT_TRUE (proc.loadCaptureFile (models.getChildFile ("lstm.nam")));
    ASSERT_TRUE (proc.loadCaptureFile (models.getChildFile ("wavenet_a1_standard.nam"))); // replaces one not taken
    render (12);
    auto choice = proc.getCaptureChoice();
    choice.playCapture = false;
    proc.setCaptureChoice (choice);
    render (12);
    choice.playCapture = true;
    choice.normaliseLoudness = false;
    proc.setCaptureChoice (choice);
    render (12);
    proc.clearCapture();
    render (12);

    EXPECT_EQ (total, 0);
    proc.releaseResources();
}

} // namespace

TEST (ProcessBlockAllocationTest, ImpulseResponseSwapNeverAllocates)
{
    juce::AudioBuffer<float> first (2, 9600), second (1, 4800);

    for (int i = 0; i < 9600; ++i)
    {
        first.setSample (0, i, (float) std::exp (-i / 900.0) * (i % 7 == 0 ? 1.0f : -0.3f));
        first.setSample (1, i, (float) std::exp (-i / 700.0) * (i % 5 == 0 ? 1.0f : -0.2f));
    }

    for (int i = 0; i < 4800; ++i)
        second.setSample (0, i, (float) std::exp (-i / 500.0) * (i % 3 == 0 ? 1.0f : -0.5f));

    suvel::ImpulseConvolver convolver;
    convolver.prepare (48000.0);
    std::vector<float> left (suvel::maxSliceSize), right (suvel::maxSliceSize);
    long total = 0;

    auto render = [&] (int slices)
    {
        for (int s = 0; s < slices; ++s)
        {
            for (int i = 0; i < 200; ++i)
                left[(size_t) i] = right[(size_t) i] = (float) std::sin (0.01 * (s * 200 + i));

            CountingScope scope;
            convolver.process ({ left.data(), right.data(), 200 });
            total += allocations.load();
        }
    };

    // Kernels are made and handed over on this thread; only process counts.
    convolver.load (suvel::ImpulseKernel::make (first));
    render (30);
    convolver.load (suvel::ImpulseKernel::make (second));
    render (30);
    convolver.clear();
    render (30);
    convolver.load (suvel::ImpulseKernel::make (first));
    convolver.load (suvel::ImpulseKernel::make (second)); // replaces one not taken yet
    render (30);
    convolver.collectRetired();

    EXPECT_EQ (total, 0);
}
