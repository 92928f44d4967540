/*
 * Helpers for the render tool tests. runRender starts the tool binary as a child process and
 * returns the stream it captured and its exit code. ScratchDirectory owns a fresh temporary
 * directory for the lifetime of one test. writeAudio and readAudio move buffers to and from files
 * in JUCE's basic formats, chosen by file extension, and the remaining functions create or measure
 * buffers.
 */
#include "tools/ToolTestSupport.h"

#include <cmath>

namespace SunderixToolTest
{
ToolRun runRender (const juce::StringArray& arguments, Capture capture)
{
    // SUNDERIX_RENDER_BINARY is placed first as the program to run.
    juce::StringArray commandLine{SUNDERIX_RENDER_BINARY};
    commandLine.addArray (arguments);

    juce::ChildProcess process;
    ToolRun run;

    // Only one stream is captured. If starting fails, run is returned as it was constructed, with
    // no output read.
    if (!process.start (commandLine, capture == Capture::standardOutput ? juce::ChildProcess::wantStdOut : juce::ChildProcess::wantStdErr))
        return run;

    // Reading everything before waiting keeps the child from stalling on a full pipe; the wait is
    // then capped at 60 s.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

ScratchDirectory::ScratchDirectory()
    : directory (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("sunderix-render-test", {}, false))
{
    directory.createDirectory();
}

ScratchDirectory::~ScratchDirectory()
{
    directory.deleteRecursively();
}

juce::StringArray ScratchDirectory::listing() const
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (directory, true, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getRelativePathFrom (directory));

    // Sorted case-sensitively, so the listing order is stable.
    names.sort (false);
    return names;
}

void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    jassert (format != nullptr);

    // Deleted first, because a FileOutputStream on an existing file appends to it.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    // Quality index 8 is used for Ogg; every other format gets 0.
    const auto quality = file.hasFileExtension (".ogg") ? 8 : 0;
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), bitsPerSample, {}, quality));
    jassert (writer != nullptr);
    // Once creation succeeds the writer owns the stream; destroying it at scope end flushes the
    // file.
    stream.release();
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

Audio readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    Audio audio;

    if (reader == nullptr)
        return audio;

    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = (int) reader->bitsPerSample;
    audio.floatingPoint = reader->usesFloatingPointData;
    audio.formatName = reader->getFormatName();
    return audio;
}

juce::AudioBuffer<float> silence (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    return buffer;
}

int indexOfPeak (const juce::AudioBuffer<float>& samples)
{
    // An empty buffer yields -1. The strict > keeps the first index found, so ties favour the
    // lower channel and then the earlier sample.
    auto best = -1;
    auto largest = -1.0f;

    for (int c = 0; c < samples.getNumChannels(); ++c)
    {
        for (int i = 0; i < samples.getNumSamples(); ++i)
        {
            if (std::abs (samples.getSample (c, i)) > largest)
            {
                largest = std::abs (samples.getSample (c, i));
                best = i;
            }
        }
    }

    return best;
}

float rms (const juce::AudioBuffer<float>& samples, int start, int count)
{
    // Only channel 0 is measured.
    return samples.getRMSLevel (0, start, count);
}

} // namespace SunderixToolTest
