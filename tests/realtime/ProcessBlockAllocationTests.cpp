// Counts heap allocations made while processBlock runs. Replacing the global operator new
// affects the whole executable, so this file lives in a test program of its own.

#include "CaptureFiles.h"
#include "ImpulseFiles.h"
#include "TestSupport.h"

#include "core/midi/MidiControl.h"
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
    // Shared by every thread, but only a thread whose own counting flag is set adds to it. Each
    // CountingScope resets it to zero.
    std::atomic<long> allocations { 0 };

    // Out of line so that a debugger can stop on a counted allocation.
    [[gnu::noinline]] void noteCountedAllocation()
    {
        // Relaxed ordering is enough because the value is read only on the thread that counted,
        // after the counted call has returned.
        allocations.fetch_add (1, std::memory_order_relaxed);
    }

    // Backs every replaced form of operator new, so a counted thread's allocation is recorded
    // before the memory is requested.
    void* countedAllocation (std::size_t size)
    {
        if (counting)
            noteCountedAllocation();

        // Asking malloc for at least one byte keeps a zero-size new from returning null. C++
        // requires a non-null pointer there, while malloc(0) may give null.
        if (void* p = std::malloc (size > 0 ? size : 1))
            return p;

        // Throwing forms report failure as std::bad_alloc, as the standard operator new does.
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return countedAllocation (size); }
void* operator new[] (std::size_t size) { return countedAllocation (size); }
// The nothrow forms share the same counting path and turn a thrown bad_alloc into nullptr.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return countedAllocation (size); } catch (...) { return nullptr; }
}
// Every replaced new gets its memory from malloc, so each delete form releases it with free. The
// sized forms ignore the size they are given.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{

// Counts only inside its lifetime on the constructing thread. Read allocations before the scope
// ends, since later code in the test may allocate freely.
struct CountingScope
{
    // Resetting first means each scope reports only the allocations made while it was open.
    CountingScope() { allocations = 0; counting = true; }
    ~CountingScope() { counting = false; }
};

// Checks that the replaced operator new really reaches the counter. Without this, the zero totals
// in the other tests would prove nothing.
TEST (ProcessBlockAllocationTest, CounterSeesAllocations)
{
    long seen = 0;
    {
        CountingScope scope;
        auto* p = new int (3);
        delete p;
        // Read inside the scope: one new gives 1, and delete does not count.
        seen = allocations.load();
    }
    EXPECT_EQ (seen, 1);
}

// Drives the processor through block sizes above and below the prepared 512, sound changes, bypass
// and an empty block, and sums every counted allocation.
TEST (ProcessBlockAllocationTest, ProcessBlockNeverAllocates)
{
    suvel::test::TemporaryFolder library;
    auto processor = suvel::test::makeProcessor (library.getFile());
    auto& proc = *processor;

    proc.prepareToPlay (48000.0, 512);

    // 1300 samples is larger than the 512 given to prepareToPlay, so some blocks arrive above the
    // prepared size.
    juce::AudioBuffer<float> buffer (2, 1300);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    double phase = 0.0;
    bool sameSides = false; // a mono source on both sides is computed once, then handed over to stereo

    auto fill = [&] (int numSamples)
    {
        // With avoidReallocating set, resizing between 0 and 1300 samples reuses the storage made
        // at construction.
        buffer.setSize (2, numSamples, false, false, true);
        for (int i = 0; i < numSamples; ++i)
        {
            const float v = 0.3f * (float) std::sin (phase);
            phase += 0.05;
            buffer.setSample (0, i, v);
            // When sameSides is false the right channel is the inverse of the left, so the two
            // sides differ.
            buffer.setSample (1, i, sameSides ? v : -v);
        }
    };

    long total = 0;
    auto render = [&] (int numSamples)
    {
        fill (numSamples);
        // A note-on at sample 0 puts MIDI into every counted call.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
        {
            CountingScope scope;
            proc.processBlock (buffer, midi);
            // The scope resets the counter on entry, so adding it here accumulates one call's
            // count per block.
            total += allocations.load();
        }
        midi.clear();
    };

    // Turns on the metronome and pitch tracking so their work runs inside the counted blocks.
    proc.getAudioPath().getSharedControls().metronomeEnabled = true;
    proc.getAudioPath().getPitchTracker().active = true;

    // block % 3 == 0 picks 1300 samples for blocks 0, 3, …, 39, which is 14 large blocks. The
    // other 26 blocks use 256.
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
        // All eight values are set inside one changeSound call, so they land between the same pair
        // of generation increments.
        proc.getSound().changeSound ([&]
        {
            for (int index : indices)
            {
                const auto& entry = suvel::parameterRegistry()[(size_t) index];
                // t runs from 0.0 to 1.0 in steps of 0.1. For example, (change * 7 + index) % 11
                // == 10 gives t = 1.0 and sets the parameter to its maximum, while 0 sets its
                // minimum.
                const float t = (float) ((change * 7 + index) % 11) / 10.0f;
                proc.getSound().setParameterValue (index, entry.minimum + (entry.maximum - entry.minimum) * t);
            }
        });

        proc.getSound().setParameterValue (83, (float) (change % 4)); // engine.oversampling
        // Changes 2, 5, 8 and 11 feed differing sides; the rest feed the same signal to both.
        sameSides = change % 3 != 2;
        // change % 5 == 4 sets this to 1 for changes 4 and 9 only.
        proc.getSound().setParameterValue (79, change % 5 == 4 ? 1.0f : 0.0f); // global.bypass

        // Blocks 0, 4 and 8 use 1300 samples after each change; the others use 128.
        for (int block = 0; block < 12; ++block)
            render (block % 4 == 0 ? 1300 : 128);
    }

    // Bypassed blocks and a zero-length one.
    fill (512);
    {
        // One scope covers both calls, so the bypassed 512-sample block and the empty block add to
        // a single count.
        CountingScope scope;
        proc.processBlockBypassed (buffer, midi);
        buffer.setSize (2, 0, false, false, true);
        proc.processBlock (buffer, midi);
        total += allocations.load();
    }

    EXPECT_EQ (total, 0);
    proc.releaseResources();
}

// Sends 2000 MIDI events per block through learned parameters, learned actions, unlearned
// controllers, bank-style controllers and program changes, while a learning may be waiting.
TEST (ProcessBlockAllocationTest, BlocksFullOfControllersAndProgramChangesNeverAllocate)
{
    suvel::test::TemporaryFolder library;
    auto processor = suvel::test::makeProcessor (library.getFile());
    auto& proc = *processor;
    auto& midiControl = proc.getMidiControl();
    // Prepared at 128 samples to match the buffer, so every event time i % 128 falls inside the
    // block.
    proc.prepareToPlay (48000.0, 128);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    // Reserves MIDI storage before any block is built.
    midi.ensureSize (40000);

    // Parameters, actions and a learning that waits: every path a controller can take.
    auto learn = [&] (const suvel::MidiTarget& target, int controller)
    {
        // Learning is started here, sees the controller inside processBlock, and is finished by
        // handlePendingEvents on this thread. The count is not taken here, so these calls may
        // allocate.
        midiControl.beginLearning (target);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 0), 0);
        proc.processBlock (buffer, midi);
        midi.clear();
        midiControl.handlePendingEvents();
    };

    learn (suvel::MidiTarget::parameter (suvel::ParameterIndex::ampGain), 20);
    learn (suvel::MidiTarget::parameter (suvel::ParameterIndex::reverbType), 21);
    learn (suvel::MidiTarget::parameter (suvel::ParameterIndex::delayEnabled), 22);
    learn (suvel::MidiTarget::action (suvel::MidiAction::nextPreset), 23);
    learn (suvel::MidiTarget::action (suvel::MidiAction::metronome), 24);

    long total = 0;

    for (int block = 0; block < 20; ++block)
    {
        // From block 10 on, a tuner learning stays pending, so the counted blocks also pass
        // through the waiting-learn path.
        if (block == 10)
            midiControl.beginLearning (suvel::MidiTarget::action (suvel::MidiAction::tuner));

        for (int i = 0; i < 2000; ++i)
        {
            // Controllers cycle from 20 to 25, and 25 was never learned. Every 49th and 50th event
            // of each 50 is replaced by a controller 0 or 32 message or a program change on
            // channels 1 to 3.
            const int controller = 20 + i % 6;
            if (i % 50 == 49)
                midi.addEvent (juce::MidiMessage::programChange (1 + i % 3, i % 128), i % 128);
            else if (i % 50 == 48)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, i % 2 == 0 ? 0 : 32, i % 4), i % 128);
            else
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, (i * 37 + block) % 128), i % 128);
        }

        // Silent input, so any allocation comes from MIDI handling rather than audio content.
        buffer.clear();
        {
            CountingScope scope;
            proc.processBlock (buffer, midi);
            total += allocations.load();
        }
        midi.clear();
        midiControl.handlePendingEvents(); // the message thread's turn may allocate
    }

    EXPECT_EQ (total, 0);
    proc.releaseResources();
}

} // namespace

// Exercises the convolver on its own: loads, a replacement before processing, clearing, and a load
// replaced before any slice takes it.
TEST (ProcessBlockAllocationTest, ImpulseResponseSwapNeverAllocates)
{
    // At 48 kHz the first kernel is a 0.2 s stereo response and the second a 0.1 s mono one, so
    // each swap changes both length and channel count.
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
    // Sized to the largest slice, though only the first 200 samples are filled and passed to
    // process.
    std::vector<float> left (suvel::maxSliceSize), right (suvel::maxSliceSize);
    long total = 0;

    auto render = [&] (int slices)
    {
        for (int s = 0; s < slices; ++s)
        {
            for (int i = 0; i < 200; ++i)
                left[(size_t) i] = right[(size_t) i] = (float) std::sin (0.01 * (s * 200 + i));

            // The scope is opened per slice, so it counts only process and not the input fill
            // above it.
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
    // The renders after clear run with no kernel loaded.
    convolver.clear();
    render (30);
    convolver.load (suvel::ImpulseKernel::make (first));
    convolver.load (suvel::ImpulseKernel::make (second)); // replaces one not taken yet
    render (30);
    // Releases kernels retired by the swaps, on this thread and after counting has ended.
    convolver.collectRetired();

    EXPECT_EQ (total, 0);
}

// The processor with both cabinet slots loaded, replaced and cleared between blocks, while a
// change of many values crossfades its two engines.
TEST (ProcessBlockAllocationTest, CabinetResponseSwapsNeverAllocate)
{
    suvel::test::TemporaryFolder library, files;
    auto processor = suvel::test::makeProcessor (library.getFile());
    auto& proc = *processor;
    const auto first = suvel::test::writeImpulseFile (files.getFile(), "First.wav", 2, 44100.0, 0.2, 1u);
    const auto second = suvel::test::writeImpulseFile (files.getFile(), "Second.wav", 1, 48000.0, 0.1, 2u);

    // Slot 0 holds a response before prepareToPlay, so the prepared processor already has one to
    // play.
    ASSERT_TRUE (proc.getSound().loadImpulseResponse (0, first));
    proc.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 700);
    juce::MidiBuffer midi;
    long total = 0;
    double phase = 0.0;

    auto render = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.03)
                buffer.setSample (0, i, 0.3f * (float) std::sin (phase)), buffer.setSample (1, i, 0.2f * (float) std::cos (phase));

            CountingScope scope;
            proc.processBlock (buffer, midi);
            total += allocations.load();
        }
    };

    render (10);
    // Fills slot 1 while slot 0 is playing, then replaces slot 0 below.
    ASSERT_TRUE (proc.getSound().loadImpulseResponse (1, second));
    render (10);
    ASSERT_TRUE (proc.getSound().loadImpulseResponse (0, second));
    // The mic balance move is wrapped in changeSound together with the slot swap above.
    proc.getSound().changeSound ([&] { proc.getSound().setParameterValue (suvel::ParameterIndex::cabMicBalance, 20.0f); });
    render (10);
    proc.getSound().clearImpulseResponse (0);
    render (5);
    proc.getSound().clearImpulseResponse (1);
    render (10);
    ASSERT_TRUE (proc.getSound().loadImpulseResponse (0, first));
    render (10);

    EXPECT_EQ (total, 0);
    proc.releaseResources();
}

// Loading, replacing, switching and clearing a capture: built off the audio thread, handed to the
// engines inside processBlock, which allocates nothing for it.
TEST (ProcessBlockAllocationTest, CaptureSwapNeverAllocates)
{
    // The test is skipped when the shared captures folder has no models directory.
    const auto models = suvel::test::sharedCaptures().getChildFile ("models");
    if (! models.isDirectory())
        GTEST_SKIP() << "no shared captures";

    suvel::test::TemporaryFolder library;
    auto processor = suvel::test::makeProcessor (library.getFile());
    auto& proc = *processor;
    // Runs at 44.1 kHz rather than 48 kHz.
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
                // In each group of 8 blocks, blocks 0–3 copy the left channel into the right and
                // blocks 4–7 use a different sine. Across 12 blocks, 0–3 and 8–11 match and 4–7
                // differ.
                buffer.setSample (1, i, b % 8 < 4 ? buffer.getSample (0, i) : 0.1f * (float) std::sin (1.3 * phase));
            }

            CountingScope scope;
            proc.processBlock (buffer, midi);
            total += allocations.load();
        }
    };

    render (4);
    ASSERT_TRUE (proc.getSound().loadCapture (models.getChildFile ("wavenet.nam")));
    render (2); // what played goes on while it is built
    // The loaded capture is only finished here, after two blocks have run in between.
    proc.getSound().finishCapture();
    render (12);
    ASSERT_TRUE (proc.getSound().loadCapture (models.getChildFile ("lstm.nam")));
    ASSERT_TRUE (proc.getSound().loadCapture (models.getChildFile ("wavenet_a1_standard.nam"))); // replaces one not taken
    proc.getSound().finishCapture();
    render (12);
    // The choice is copied, edited and set back, so each step changes only the fields shown.
    auto choice = proc.getSound().getCaptureChoice();
    choice.playCapture = false;
    proc.getSound().setCaptureChoice (choice);
    render (12);
    choice.playCapture = true;
    choice.normaliseLoudness = false;
    proc.getSound().setCaptureChoice (choice);
    // finishCapture follows the choice change before the next counted blocks.
    proc.getSound().finishCapture();
    render (12);
    // The last renders run with no capture loaded.
    proc.getSound().clearCapture();
    render (12);

    EXPECT_EQ (total, 0);
    proc.releaseResources();
}
