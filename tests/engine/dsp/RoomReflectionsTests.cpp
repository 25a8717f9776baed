/*
 * Drives RoomReflections after prepare and setSize, with a write followed by a read for every
 * sample on one channel, and checks the impulse response. Each channel has four reflections, each
 * at its time in milliseconds scaled by the size factor and carrying its gain, and there is
 * silence everywhere else. A second test checks that process over random run lengths gives the
 * same samples as the sample-by-sample path. A fixed case at 48 kHz checks whole-sample delays
 * exactly.
 */
#include "engine/dsp/RoomReflections.h"

#include "WhiteNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace suvel
{
namespace
{

// The rate in Hz, the size given to setSize, and the factor that size is expected to scale every
// reflection time by.
struct RoomCase { double rate; int size; double factor; };

class RoomReflectionsTest : public ::testing::TestWithParam<RoomCase> {};

// An impulse written into the room comes back as four reflections per channel, each at its
// time times the size factor, with its gain; fractional times spread the reflection over the
// interpolation taps but keep its weight and its centre.
TEST_P (RoomReflectionsTest, ImpulseResponseHasTheReflectionsAtTheirTimes)
{
    const auto param = GetParam();
    RoomReflections room;
    room.prepare (param.rate);
    room.setSize (param.size);

    const double times[2][4] { { 11.0, 23.0, 37.0, 53.0 }, { 13.0, 29.0, 41.0, 59.0 } };
    const double gains[4] { 0.22, 0.16, 0.10, 0.06 };
    // The longest reflection is 59 ms times the largest factor 1.7, about 100.3 ms, so 105 ms plus
    // eight samples leaves room for the window that reaches four samples past it.
    const int length = (int) (param.rate * 0.105) + 8;

    for (int c = 0; c < 2; ++c)
    {
        std::vector<double> response ((size_t) length);
        for (int i = 0; i < length; ++i)
        {
            room.write (c, i == 0 ? 1.0f : 0.0f);
            response[(size_t) i] = room.read (c);
        }

        // Marks every sample that falls inside some reflection's window, so the loop at the end
        // can demand exact silence at all the others.
        std::vector<bool> inWindow ((size_t) length, false);
        for (int k = 0; k < 4; ++k)
        {
            const double expectedDelay = param.rate * 0.001 * times[c][k] * param.factor;
            EXPECT_NEAR (room.getDelay (c, k), expectedDelay, 1.0e-9);

            double sum = 0.0, moment = 0.0;
            // Eight samples, from three before the whole part of the delay to four after it; at
            // 44.1 kHz with factor 1.7, 11 ms gives a delay of 824.67 and a window of 821 to 828.
            for (int i = (int) expectedDelay - 3; i <= (int) expectedDelay + 4; ++i)
            {
                inWindow[(size_t) i] = true;
                sum += response[(size_t) i];
                moment += i * response[(size_t) i];
            }
            EXPECT_NEAR (sum, gains[k], 1.0e-6) << "channel " << c << " reflection " << k;
            EXPECT_NEAR (moment / sum, expectedDelay, 1.0e-3) << "channel " << c << " reflection " << k;
        }

        for (int i = 0; i < length; ++i)
        {
            if (! inWindow[(size_t) i])
            {
                ASSERT_EQ (response[(size_t) i], 0.0) << "sound outside the reflections at " << i;
            }
        }
    }
}

// Runs of samples (a slice at a time) give exactly what writing and reading each sample gives,
// while the line fills and long after it wrapped.
TEST_P (RoomReflectionsTest, RunsGiveTheReflectionsOfSingleSamples)
{
    const auto param = GetParam();
    RoomReflections runs, single;
    for (auto* room : { &runs, &single })
    {
        room->prepare (param.rate);
        room->setSize (param.size);
    }

    // Run lengths are drawn up to this limit for channel 1, the channel both rooms are compared
    // on.
    const int limit = runs.getRunLimit (1);
    ASSERT_GE (limit, 512) << "a slice goes through in one run";
    const auto noise = test::whiteNoise ((size_t) (param.rate * 0.3), 1.0f, 4);
    std::mt19937 random (8);

    for (int start = 0, length = 0; start < (int) noise.size(); start += length)
    {
        // Random lengths from 1 to the limit, cut short at the end of the noise, so runs start and
        // end at varied points of the line.
        length = std::min (std::uniform_int_distribution<int> (1, limit) (random), (int) noise.size() - start);
        std::vector<float> fromRun ((size_t) length);
        runs.process (1, noise.data() + start, fromRun.data(), length);

        for (int i = 0; i < length; ++i)
        {
            single.write (1, noise[(size_t) (start + i)]);
            ASSERT_EQ (fromRun[(size_t) i], single.read (1)) << "sample " << start + i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (SizesAndRates, RoomReflectionsTest,
                          ::testing::Values (RoomCase { 48000.0, 0, 0.6 }, RoomCase { 48000.0, 1, 1.0 },
                                             RoomCase { 48000.0, 2, 1.7 }, RoomCase { 44100.0, 2, 1.7 },
                                             RoomCase { 192000.0, 2, 1.7 }, RoomCase { 96000.0, 0, 0.6 }));

TEST (RoomReflections, MediumRoomAtWholeSamplesIsExact)
{
    RoomReflections room;
    room.prepare (48000.0);
    room.setSize (1);

    std::vector<float> response (3000);
    for (size_t i = 0; i < response.size(); ++i)
    {
        room.write (1, i == 0 ? 1.0f : 0.0f);
        response[i] = room.read (1);
    }

    for (size_t i = 0; i < response.size(); ++i)
    {
        // At 48 kHz and factor 1.0, channel 1's times of 13, 29, 41 and 59 ms are exactly 624,
        // 1392, 1968 and 2832 samples, so nothing is spread by interpolation and each gain must
        // come back as the exact float.
        const float expected = i == 624 ? 0.22f : i == 1392 ? 0.16f : i == 1968 ? 0.10f : i == 2832 ? 0.06f : 0.0f;
        ASSERT_EQ (response[i], expected) << i;
    }
}

} // namespace
} // namespace suvel
