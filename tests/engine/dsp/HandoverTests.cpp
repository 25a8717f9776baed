#include "engine/dsp/Handover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{

/** Counts how often each object is freed, and whether any is freed on the audio thread. */
struct HandoverLedger
{
    explicit HandoverLedger (int count) : frees ((size_t) count) {}

    std::vector<std::atomic<int>> frees;
    std::atomic<int> made { 0 };
    std::atomic<bool> freedOnAudioThread { false };
    std::thread::id audioThread;
};

struct HandedObject
{
    HandedObject (HandoverLedger& l, int i) : ledger (l), id (i) { ledger.made.fetch_add (1); }

    virtual ~HandedObject()
    {
        ledger.frees[(size_t) id].fetch_add (1);
        if (std::this_thread::get_id() == ledger.audioThread)
            ledger.freedOnAudioThread = true;
    }

    HandoverLedger& ledger;
    const int id;
};

// The audio side as both users run it: it plays one object, and keeps a replaced one until the
// slot back is free.
struct AudioSide
{
    suvel::Handover<HandedObject>& handover;
    HandedObject* playing = nullptr;
    HandedObject* toRetire = nullptr;
    int lastTaken = -1;
    bool takenInOrder = true;

    void step()
    {
        if (handover.retire (toRetire))
            toRetire = nullptr;

        if (toRetire != nullptr)
            return;

        if (auto* next = handover.take())
        {
            takenInOrder = takenInOrder && next->id > lastTaken;
            lastTaken = next->id;
            toRetire = playing;
            playing = next;
        }
    }
};

TEST (Handover, EveryObjectIsFreedOnceOnTheMessageThreadWhileBothThreadsRace)
{
    constexpr int count = 20000;
    HandoverLedger ledger (count);
    suvel::Handover<HandedObject> handover;
    AudioSide audio { handover };
    std::atomic<bool> ready { false }, finished { false };

    std::thread audioThread ([&]
    {
        ledger.audioThread = std::this_thread::get_id();
        ready = true;

        // Until the last object posted plays: a newer post may replace one not taken, never the last.
        while (audio.lastTaken != count - 1)
            audio.step();

        while (audio.toRetire != nullptr)
            audio.step();

        finished = true;
    });

    while (! ready)
        std::this_thread::yield();

    for (int i = 0; i < count; ++i)
    {
        handover.post (std::make_unique<HandedObject> (ledger, i));
        if (i % 7 == 0)
            handover.collectRetired();
    }

    // The audio thread may still wait for the slot back to free.
    while (! finished)
    {
        handover.collectRetired();
        std::this_thread::yield();
    }

    audioThread.join();
    delete audio.playing;
    handover.clear();

    EXPECT_TRUE (audio.takenInOrder);
    EXPECT_FALSE (ledger.freedOnAudioThread);
    EXPECT_EQ (ledger.made.load(), count);

    int freedOnce = 0;
    for (auto& f : ledger.frees)
        freedOnce += f.load() == 1 ? 1 : 0;

    EXPECT_EQ (freedOnce, count);
}

// While the message thread is held up inside post() (freeing what came back), the audio thread
// still takes, hands back and finishes: nothing it calls waits for the other side.
TEST (Handover, TheAudioSideGoesOnWhileTheMessageThreadIsInsideAPost)
{
    struct Blocking : HandedObject
    {
        using HandedObject::HandedObject;
        ~Blocking() override { atDestruction(); }
        std::function<void()> atDestruction = [] {};
    };

    HandoverLedger ledger (3);
    suvel::Handover<HandedObject> handover;
    std::atomic<bool> audioDone { false }, inside { false };

    auto first = std::make_unique<Blocking> (ledger, 0);
    first->atDestruction = [&]
    {
        inside = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! audioDone && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    };

    handover.post (std::move (first));
    auto* playing = handover.take();
    handover.post (std::make_unique<HandedObject> (ledger, 1));
    auto* second = handover.take();
    ASSERT_TRUE (handover.retire (playing)); // the blocking one goes back
    playing = second;

    bool retiredInside = false, nothingPendingInside = false;

    std::thread audioThread ([&]
    {
        while (! inside)
            std::this_thread::yield();

        // The message thread is freeing the first object now, inside post().
        nothingPendingInside = handover.take() == nullptr;
        retiredInside = handover.retire (playing);
        audioDone = true;
    });

    handover.post (std::make_unique<HandedObject> (ledger, 2)); // frees the first, which waits
    audioThread.join();

    EXPECT_TRUE (nothingPendingInside);
    EXPECT_TRUE (retiredInside);
    ASSERT_TRUE (audioDone);

    auto* third = handover.take();
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (third->id, 2);
    delete third;
    handover.clear();

    for (auto& f : ledger.frees)
        EXPECT_EQ (f.load(), 1);
}

// A full slot back refuses the next object, which stays the caller's, until the message thread collects.
TEST (Handover, AFullSlotBackRefusesUntilCollected)
{
    HandoverLedger ledger (2);
    suvel::Handover<HandedObject> handover;
    auto* first = new HandedObject (ledger, 0);
    auto* second = new HandedObject (ledger, 1);

    EXPECT_TRUE (handover.retire (nullptr));
    EXPECT_TRUE (handover.retire (first));
    EXPECT_FALSE (handover.canRetire());
    EXPECT_FALSE (handover.retire (second));
    EXPECT_EQ (ledger.frees[1].load(), 0);

    handover.collectRetired();
    EXPECT_EQ (ledger.frees[0].load(), 1);
    EXPECT_TRUE (handover.retire (second));
    handover.clear();
    EXPECT_EQ (ledger.frees[1].load(), 1);
}

} // namespace
