/*
 * Runs a whole file through the processor block by block in non-realtime mode and streams the
 * aligned output to the writer. render sets the buses for the sidechain's channel count and
 * prepares the processor with a fixed-tempo play head. Each block it then reads main and sidechain
 * (zeros past the main's end), packs both into one process buffer, feeds the traces, processes,
 * and writes the part of the output that lies in the kept window. The loop covers length plus
 * latency samples so the delayed tail comes out. PendingOutput batches the writes, and once the
 * loop ends the processor is released and the play head detached.
 */
#include "render/Renderer.h"

#include "render/FixedTempoPlayHead.h"

#include <array>

namespace Sunderix
{
namespace
{
juce::AudioChannelSet channelSetFor (int numChannels)
{
    // Only mono and stereo sidechains map to a bus; 0 channels and anything above 2 give a
    // disabled bus.
    if (numChannels == 1)
        return juce::AudioChannelSet::mono();

    if (numChannels == 2)
        return juce::AudioChannelSet::stereo();

    return juce::AudioChannelSet::disabled();
}

bool configureBuses (SunderixAudioProcessor& processor, int sidechainChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.inputBuses.add (channelSetFor (sidechainChannels));
    layout.outputBuses.add (juce::AudioChannelSet::stereo());

    // A layout can be accepted while the bus count still differs from the file's, as with a
    // 3-channel sidechain mapped to a disabled bus, so the channel count is checked too.
    return processor.setBusesLayout (layout) && processor.getChannelCountOfBus (true, 1) == sidechainChannels;
}

/** Collects output for the writer, which allocates on every call: handing it large chunks
    instead of every block keeps small block sizes fast.
*/
class PendingOutput
{
public:
    PendingOutput (juce::AudioFormatWriter& writerToUse, int numChannels)
        : writer (writerToUse)
        , buffer (numChannels, capacity)
    {
    }

    // Copies in chunks that fit the free space and flushes when the buffer is full; with 14000
    // frames used, appending 5000 copies 2384, flushes the full 16384, then copies the other 2616.
    bool append (const float* const* channels, int numSamples)
    {
        for (auto done = 0; done < numSamples;)
        {
            if (used == capacity && !flush())
                return false;

            const auto count = juce::jmin (numSamples - done, capacity - used);

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.copyFrom (c, used, channels[c] + done, count);

            used += count;
            done += count;
        }

        return true;
    }

    bool flush()
    {
        // An empty buffer counts as success without calling the writer; used is reset even when
        // the write fails.
        const auto ok = used == 0 || writer.writeFromAudioSampleBuffer (buffer, 0, used);
        used = 0;
        return ok;
    }

private:
    static constexpr int capacity = 16384;
    juce::AudioFormatWriter& writer;
    juce::AudioBuffer<float> buffer;
    int used = 0;
};

juce::int64 countClipped (const float* const* channels, int numChannels, int numSamples) noexcept
{
    juce::int64 count = 0;

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            if (std::abs (channels[c][i]) > 1.0f)
                ++count;

    return count;
}
} // namespace

Renderer::Result Renderer::render (SunderixAudioProcessor& processor, const Job& job)
{
    Result result;
    jassert (job.main != nullptr && job.writer != nullptr && job.mainLength > 0);

    const auto mainChannels = job.main->getNumChannels();
    const auto sidechainChannels = job.sidechain != nullptr ? job.sidechain->getNumChannels() : 0;
    const auto blockSize = job.blockSize;

    // The buses are set before prepareToPlay so the processor prepares for the final layout.
    if (!configureBuses (processor, sidechainChannels))
    {
        result.error = "the processor refused a " + juce::String (sidechainChannels) + "-channel sidechain";
        return result;
    }

    FixedTempoPlayHead playHead (job.bpm, job.sampleRate);
    // playHead lives on this stack frame and is detached before render returns; the early return
    // above happens before it is attached.
    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (job.sampleRate, blockSize);
    processor.prepareToPlay (job.sampleRate, blockSize);
    result.latencyAfterPrepare = processor.getLatencySamples();

    // The process buffer holds the main input's channels 0-1, then the sidechain's.
    const auto mainBusChannels = processor.getChannelCountOfBus (true, 0);
    // One buffer serves both directions, so it has as many channels as the larger of the input and
    // output counts.
    juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
    juce::AudioBuffer<float> mainBlock (mainChannels, blockSize);
    // Kept at least one channel so the buffer stays valid when there is no sidechain.
    juce::AudioBuffer<float> sidechainBlock (juce::jmax (1, sidechainChannels), blockSize);
    juce::MidiBuffer midi;

    const auto length = job.mainLength;
    auto latency = result.latencyAfterPrepare;
    // For a 48000-sample main and 256 samples of latency, 48256 samples go through the processor.
    auto total = length + latency;
    juce::int64 position = 0;
    auto firstBlock = true;
    std::array<const float*, 2> outputChannels{};
    PendingOutput pending (*job.writer, mainChannels);
    const juce::String writeError = "writing the output failed (is the disk full?)";
    const auto startMs = juce::Time::getMillisecondCounterHiRes();

    while (position < total)
    {
        if (job.cancel != nullptr && job.cancel->load())
        {
            result.cancelled = true;
            result.error = "interrupted";
            break;
        }

        const auto n = (int) juce::jmin ((juce::int64) blockSize, total - position);
        // Past the main file's end only zeros go in: the tail that flushes the latency.
        const auto inputCount = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, length - position);

        // Cleared every time, so the parts past the file's end are zeros rather than the previous
        // block.
        mainBlock.clear();

        if (inputCount > 0 && !job.main->readNext (mainBlock.getArrayOfWritePointers(), inputCount))
        {
            result.error = "reading MAIN failed";
            break;
        }

        sidechainBlock.clear();

        // A longer sidechain is cut at the main file's end.
        if (sidechainChannels > 0 && inputCount > 0 && !job.sidechain->readNext (sidechainBlock.getArrayOfWritePointers(), inputCount))
        {
            result.error = "reading SIDECHAIN failed";
            break;
        }

        // Shrinks the buffer for a short final block without reallocating; the old contents are
        // not kept, and clear() zeroes it anyway.
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();

        for (int c = 0; c < mainBusChannels; ++c)
            buffer.copyFrom (c, 0, mainBlock, juce::jmin (c, mainChannels - 1), 0, n);

        for (int c = 0; c < sidechainChannels; ++c)
            buffer.copyFrom (mainBusChannels + c, 0, sidechainBlock, c, 0, n);

        for (auto* trace : job.traces)
        {
            trace->add (LevelTrace::Signal::main, mainBlock.getArrayOfReadPointers(), mainChannels, position, n);

            if (sidechainChannels > 0)
                trace->add (LevelTrace::Signal::sidechain, sidechainBlock.getArrayOfReadPointers(), sidechainChannels, position, n);
        }

        playHead.setPosition (position);
        processor.processBlock (buffer, midi);

        if (firstBlock)
        {
            // Nothing has been written yet, so the alignment can still follow what the
            // processor reports once it has run.
            latency = processor.getLatencySamples();
            total = length + latency;
            firstBlock = false;
        }
        else if (processor.getLatencySamples() != latency)
        {
            // A later change is only flagged; the alignment keeps the latency read after the first
            // block.
            result.latencyChangedDuringRender = true;
        }

        // A mono main was processed on both channels and goes back out as one.
        for (int c = 0; c < mainChannels; ++c)
            outputChannels[(size_t) c] = buffer.getReadPointer (c);

        for (auto* trace : job.traces)
            trace->add (LevelTrace::Signal::output, outputChannels.data(), mainChannels, position - latency, n);

        // The written window is [keepFrom, keepFrom + length) on the processed timeline, so the
        // output is always length samples long; with latency 256 and block 512, the first block
        // writes only its samples 256 to 511.
        const auto keepFrom = job.keepLatency ? (juce::int64) 0 : (juce::int64) latency;
        const auto writeStart = juce::jmax (position, keepFrom);
        const auto writeEnd = juce::jmin (position + n, keepFrom + length);

        if (writeEnd > writeStart)
        {
            const auto offset = (int) (writeStart - position);
            const auto count = (int) (writeEnd - writeStart);
            std::array<const float*, 2> toWrite{};

            for (int c = 0; c < mainChannels; ++c)
                toWrite[(size_t) c] = outputChannels[(size_t) c] + offset;

            if (job.countClipping)
                result.clippedSamples += countClipped (toWrite.data(), mainChannels, count);

            if (!pending.append (toWrite.data(), count))
            {
                result.error = writeError;
                break;
            }

            result.samplesWritten += count;
        }

        position += n;

        if (job.afterBlock)
            job.afterBlock (n);

        if (job.progress)
            job.progress ((double) position / (double) total);
    }

    // The buffered remainder is flushed only when nothing failed, so an error stops all further
    // writing.
    if (result.error.isEmpty() && !pending.flush())
        result.error = writeError;

    result.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    // Seconds of audio per second of wall time: 10 s of audio rendered in 0.5 s gives 20; jmax
    // keeps a zero elapsed time from dividing by zero.
    result.realTimeFactor = (double) length / job.sampleRate / juce::jmax (1.0e-9, result.wallSeconds);
    result.latencySamples = latency;

    // Runs while the processor is still prepared, before releaseResources.
    if (job.beforeRelease)
        job.beforeRelease();

    processor.releaseResources();
    processor.setPlayHead (nullptr);

    result.ok = result.error.isEmpty();
    return result;
}

} // namespace Sunderix
