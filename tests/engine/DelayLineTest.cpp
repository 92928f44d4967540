/*
 * Checks the delay line with signals whose expected output can be computed exactly. Each test
 * prepares a line with a sample rate, a largest block size and a channel count, sets a delay in
 * milliseconds, then feeds whole signals through processInBlocks, which delays them in place.
 * Single impulses are used so that the delay shows up as the index of the one non-zero sample that
 * nonZeroPositions finds. Block size is varied to show that the result does not depend on how the
 * signal is split.
 */
#include <gtest/gtest.h>

#include "engine/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Sunderix::DelayLine;

namespace
{
using Channels = std::vector<std::vector<float>>;

/** Runs whole signals through the line in blocks of blockSize (the last one may be shorter). */
void processInBlocks (DelayLine& line, Channels& signal, int blockSize)
{
    const int length = (int) signal[0].size();

    for (int start = 0; start < length; start += blockSize)
    {
        std::vector<float*> pointers;

        for (auto& channel : signal)
            pointers.push_back (channel.data() + start);

        // The last block takes whatever is left: a 4000-sample signal in blocks of 512 ends with
        // one block of 416 samples, starting at 3584.
        line.process (pointers.data(), (int) pointers.size(), std::min (blockSize, length - start));
    }
}

Channels impulses (int numChannels, int length, const std::vector<int>& positions)
{
    Channels signal ((size_t) numChannels, std::vector<float> ((size_t) length, 0.0f));

    // positions needs at least one entry per channel. Each channel's impulse has its own height, 1
    // + c, so a channel that comes out swapped or mixed with another fails the height checks.
    for (size_t c = 0; c < signal.size(); ++c)
        signal[c][(size_t) positions[c]] = 1.0f + (float) c;

    return signal;
}

std::vector<int> nonZeroPositions (const std::vector<float>& channel)
{
    std::vector<int> positions;

    for (size_t i = 0; i < channel.size(); ++i)
        if (channel[i] != 0.0f)
            positions.push_back ((int) i);

    return positions;
}
} // namespace

TEST (DelayLine, DelayRoundsToTheNearestSampleWithHalvesAwayFromZero)
{
    struct Case
    {
        float ms;
        int samples;
    };

    DelayLine line;
    line.prepare (1000.0, 64, 1); // one sample per millisecond

    for (const auto c : {Case{0.0f, 0}, Case{0.4f, 0}, Case{0.5f, 1}, Case{1.5f, 2}, Case{2.4f, 2}, Case{2.5f, 3}, Case{2.6f, 3}, Case{24.5f, 25}})
    {
        line.setDelayMs (c.ms);
        EXPECT_EQ (line.getDelaySamples(), c.samples) << c.ms << " ms";
    }

    // 10 ms at 44.1 kHz is 441 samples; 0.03125 ms at 48 kHz is exactly 1.5 samples.
    line.prepare (44100.0, 64, 1);
    line.setDelayMs (10.0f);
    EXPECT_EQ (line.getDelaySamples(), 441);
    line.prepare (48000.0, 64, 1);
    line.setDelayMs (0.03125f);
    // Exactly half a sample rounds away from zero, so 1.5 samples becomes 2.
    EXPECT_EQ (line.getDelaySamples(), 2);
}

TEST (DelayLine, ImpulseComesOutExactlyDelaySamplesLaterForAnyBlockSize)
{
    struct Case
    {
        float ms;
        int samples;
    };

    for (const auto c : {Case{10.0f, 480}, Case{0.5f, 24}, Case{25.0f, 1200}})
    {
        for (const int blockSize : {1, 7, 480, 512})
        {
            DelayLine line;
            line.prepare (48000.0, 512, 2);
            line.setDelayMs (c.ms);
            ASSERT_EQ (line.getDelaySamples(), c.samples);

            auto signal = impulses (2, 4000, {3, 700});
            processInBlocks (line, signal, blockSize);

            // The impulse must come out once, unscaled, at its input index plus the delay. For 10
            // ms at 48 kHz that is index 3 + 480 = 483.
            EXPECT_EQ (nonZeroPositions (signal[0]), std::vector<int>{3 + c.samples}) << c.ms << " ms, block size " << blockSize;
            EXPECT_EQ (nonZeroPositions (signal[1]), std::vector<int>{700 + c.samples}) << c.ms << " ms, block size " << blockSize;
            EXPECT_EQ (signal[0][(size_t) (3 + c.samples)], 1.0f);
            EXPECT_EQ (signal[1][(size_t) (700 + c.samples)], 2.0f);
        }
    }
}

TEST (DelayLine, HoldsTheLongestLookaheadAtTheHighestRate)
{
    DelayLine line;
    line.prepare (192000.0, 512, 2);
    // The line stores the largest block plus 4800 samples, which is 25 ms at 192 kHz.
    EXPECT_EQ (line.getSize(), 512 + 4800);

    line.setDelayMs (25.0f);
    ASSERT_EQ (line.getDelaySamples(), 4800);

    auto signal = impulses (2, 12000, {0, 5000});
    processInBlocks (line, signal, 512);

    EXPECT_EQ (nonZeroPositions (signal[0]), std::vector<int>{4800});
    EXPECT_EQ (nonZeroPositions (signal[1]), std::vector<int>{9800});

    // A request beyond the line's capacity is held to what it can store.
    line.setDelayMs (100.0f);
    // 100 ms would be 19200 samples here, so the delay is held to getSize() - 1 = 5311.
    EXPECT_EQ (line.getDelaySamples(), line.getSize() - 1);
    line.setDelayMs (-3.0f);
    EXPECT_EQ (line.getDelaySamples(), 0);
}

TEST (DelayLine, ZeroDelayPassesTheSignalUnchanged)
{
    for (const int blockSize : {1, 33, 256})
    {
        DelayLine line;
        line.prepare (44100.0, 256, 2);
        line.setDelayMs (0.0f);

        Channels signal (2, std::vector<float> (3000));

        for (size_t i = 0; i < 3000; ++i)
        {
            signal[0][i] = std::sin (0.01f * (float) i);
            signal[1][i] = (i % 7 == 0) ? -0.5f : 0.25f;
        }

        const auto original = signal;
        processInBlocks (line, signal, blockSize);
        // Compared exactly, not within a tolerance: a zero delay has to pass every sample through
        // bit for bit.
        EXPECT_EQ (signal, original) << "block size " << blockSize;
    }
}

TEST (DelayLine, ProcessesOnlyTheChannelsBothSidesHave)
{
    DelayLine line;
    line.prepare (48000.0, 64, 2);
    line.setDelayMs (1.0f);

    // A buffer with more channels than the line: the third passes untouched.
    auto three = impulses (3, 200, {1, 2, 3});
    processInBlocks (line, three, 64);
    // 1 ms at 48 kHz is 48 samples, so the impulse at 1 comes out at 49.
    EXPECT_EQ (nonZeroPositions (three[0]), std::vector<int>{49});
    EXPECT_EQ (nonZeroPositions (three[1]), std::vector<int>{50});
    EXPECT_EQ (nonZeroPositions (three[2]), std::vector<int>{3});

    // A buffer with fewer channels: only channel 0 is touched.
    line.clear();
    auto one = impulses (1, 200, {5});
    processInBlocks (line, one, 64);
    // The one channel given still gets the full 48-sample delay: 5 + 48 = 53.
    EXPECT_EQ (nonZeroPositions (one[0]), std::vector<int>{53});
}

TEST (DelayLine, ClearForgetsTheStoredSignal)
{
    DelayLine line;
    line.prepare (48000.0, 128, 2);
    line.setDelayMs (2.0f);

    // Longer than the line, so that every stored sample is loud.
    Channels loud (2, std::vector<float> ((size_t) line.getSize() + 300, 0.75f));
    processInBlocks (line, loud, 128);

    line.clear();
    // clear() empties the stored samples but keeps the delay: 2 ms at 48 kHz is still 96 samples.
    EXPECT_EQ (line.getDelaySamples(), 96);

    Channels silence (2, std::vector<float> (500, 0.0f));
    processInBlocks (line, silence, 128);
    EXPECT_TRUE (nonZeroPositions (silence[0]).empty());
    EXPECT_TRUE (nonZeroPositions (silence[1]).empty());

    // And the delay is intact afterwards.
    auto signal = impulses (2, 500, {10, 20});
    processInBlocks (line, signal, 128);
    EXPECT_EQ (nonZeroPositions (signal[0]), std::vector<int>{106});
    EXPECT_EQ (nonZeroPositions (signal[1]), std::vector<int>{116});
}
