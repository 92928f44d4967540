#pragma once

#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace SunderixToolTest
{
/** What one run of the built sunderix-render printed on the stream that was captured. */
struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

enum class Capture
{
    standardOutput,
    standardError
};

/** Runs the built program with these arguments and captures one of its streams. */
ToolRun runRender (const juce::StringArray& arguments, Capture capture = Capture::standardError);

/** A fresh directory for one test, removed with everything in it afterwards. */
class ScratchDirectory
{
public:
    ScratchDirectory();
    ~ScratchDirectory();

    juce::File file (const juce::String& name) const { return directory.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    /** Every file and directory inside, hidden ones included, sorted. */
    juce::StringArray listing() const;

private:
    juce::File directory;
};

struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::String formatName;
};

/** Writes a file in the format its extension names (.wav, .aiff, .flac, .ogg). */
void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample = 24);

/** Reads a whole file; an empty Audio (sampleRate 0) when it cannot. */
Audio readAudio (const juce::File& file);

juce::AudioBuffer<float> silence (int numChannels, int numSamples);
// Test signals come from the shared helpers; toBuffer puts one on a file's channels.
using SunderixTest::sine;
using SunderixTest::toBuffer;

/** The index of the largest magnitude over all channels. */
int indexOfPeak (const juce::AudioBuffer<float>& samples);

/** RMS over samples [start, start + count) of channel 0. */
float rms (const juce::AudioBuffer<float>& samples, int start, int count);

/** Argument lists joined, for building command lines from shared parts. */
inline juce::StringArray operator+ (juce::StringArray first, const juce::StringArray& second)
{
    first.addArray (second);
    return first;
}

} // namespace SunderixToolTest
