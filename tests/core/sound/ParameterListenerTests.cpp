// A host parameter notifies its listeners synchronously, from inside a preset load or a state
// restore. A listener that reads the library, the values or the whole state from there must get
// an answer, not wait on a lock its own caller holds.

#include "PresetRecords.h"
#include "TestSupport.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
/** Ends the whole test program when the guarded scope has not finished in time: a deadlocked
    thread cannot be recovered from, and a hang would otherwise only show as a ctest timeout. */
class Watchdog
{
public:
    explicit Watchdog (const char* what) : guard ([this, what]
    {
        std::unique_lock<std::mutex> hold (lock);
        if (! finished.wait_for (hold, std::chrono::seconds (60), [this] { return done; }))
        {
            std::fprintf (stderr, "Deadlock: %s did not finish\n", what);
            std::_Exit (EXIT_FAILURE);
        }
    })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            done = true;
        }
        finished.notify_one();
        guard.join();
    }

private:
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::thread guard;
};

/** Reads everything a reader can read, from inside every notification. */
struct ReadingListener : public juce::AudioProcessorParameter::Listener
{
    explicit ReadingListener (suvel::SuvelProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ReadingListener() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override
    {
        auto& library = processor.getLibrary();
        names.addIfNotAlreadyThere (library.getPresetName());
        statuses.addIfNotAlreadyThere (library.getStatusMessage());
        const auto contents = library.getContents();
        listedPresets = contents.presets.size();
        values = processor.getSound().getParameterValues();

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        stateWritten = stateWritten || state.getSize() > 0;
        ++calls;
    }

    void parameterGestureChanged (int, bool) override {}

    suvel::SuvelProcessor& processor;
    juce::StringArray names, statuses;
    int listedPresets = 0, calls = 0;
    bool stateWritten = false;
    std::array<float, suvel::numParameters> values {};
};

struct ParameterListenerTest : public suvel::test::ProcessorFixture
{
    void SetUp() override { processor = suvel::test::makeProcessor (library.getFile(), suvel::test::makePresetList (4)); }
};
} // namespace

TEST_F (ParameterListenerTest, ListenerReadingDuringAPresetLoadGetsAnswers)
{
    processor->getSound().setParameterValue (suvel::ParameterIndex::ampGain, 9.0f); // so that loading changes it back
    ReadingListener listener (*processor);
    const auto generation = processor->getSound().getParameterGeneration();

    {
        const Watchdog watchdog ("a preset load with a reading listener");
        ASSERT_TRUE (processor->getSound().applyPreset (2));
    }

    EXPECT_GT (listener.calls, 0);
    EXPECT_TRUE (listener.stateWritten);
    EXPECT_EQ (listener.listedPresets, 4);
    EXPECT_EQ (processor->getSound().getParameterGeneration(), generation + 2);
    EXPECT_EQ (processor->getLibrary().getPresetName(), "Test Sound 3");

    // Whatever name the listener saw was the old one or the new one.
    for (const auto& name : listener.names)
        EXPECT_TRUE (name == "Init" || name == "Test Sound 3") << name;
}

TEST_F (ParameterListenerTest, ListenerReadingDuringARestoreGetsAnswers)
{
    processor->getSound().setParameterValue (suvel::ParameterIndex::ampGain, 7.5f);
    processor->getLibrary().setCurrentPreset ({ 1, "Test Sound 2" });
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    processor->getSound().setParameterValue (suvel::ParameterIndex::ampGain, 2.0f);
    processor->getLibrary().setCurrentPreset ({ 3, "Test Sound 4" });
    processor->getLibrary().setStatusMessage ("earlier");
    ReadingListener listener (*processor);

    {
        const Watchdog watchdog ("a state restore with a reading listener");
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }

    EXPECT_GT (listener.calls, 0);
    EXPECT_TRUE (listener.stateWritten);
    EXPECT_FLOAT_EQ (processor->getSound().getParameterValue (suvel::ParameterIndex::ampGain), 7.5f);
    EXPECT_EQ (processor->getLibrary().getPresetName(), "Test Sound 2");
    EXPECT_EQ (processor->getLibrary().getStatusMessage(), "");
    EXPECT_EQ (processor->getLastStateRestore().message, "");
}

// A listener that saves the sound while a preset loads joins the load instead of waiting for it.
TEST_F (ParameterListenerTest, ListenerSavingDuringAPresetLoadDoesNotWaitForIt)
{
    struct SavingListener : public juce::AudioProcessorParameter::Listener
    {
        suvel::SuvelProcessor& processor;
        juce::File file;
        bool saved = false;

        SavingListener (suvel::SuvelProcessor& p, juce::File f) : processor (p), file (std::move (f)) {}

        void parameterValueChanged (int, float) override
        {
            if (! saved)
                saved = processor.getSound().savePresetFile (file);
        }

        void parameterGestureChanged (int, bool) override {}
    };

    processor->getSound().setParameterValue (suvel::ParameterIndex::ampGain, 9.0f);
    auto* gain = processor->getSound().getValueTreeState().getParameter (suvel::parameterRegistry()[(size_t) suvel::ParameterIndex::ampGain].id);
    ASSERT_NE (gain, nullptr);
    SavingListener listener (*processor, library.getFile().getChildFile ("During load.json"));
    gain->addListener (&listener);

    {
        const Watchdog watchdog ("a preset load with a saving listener");
        ASSERT_TRUE (processor->getSound().applyPreset (0));
    }

    gain->removeListener (&listener);
    EXPECT_TRUE (listener.saved) << processor->getLibrary().getStatusMessage();
}
