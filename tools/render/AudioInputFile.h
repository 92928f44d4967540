#pragma once

#include "render/SampleSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace Sunderix
{
/** An audio file opened for the renderer: checked once when opened (exists, readable, a format
    JUCE knows, at most two channels, not empty) and then read front to back, padded with silence.
*/
class AudioInputFile : public SampleSource
{
public:
    /** Opens file, or returns nullptr with a one-line reason in error. role names the file in
        messages ("MAIN", "SIDECHAIN").
    */
    static std::unique_ptr<AudioInputFile> open (const juce::File& file,
                                                 const juce::String& role,
                                                 juce::AudioFormatManager& formats,
                                                 juce::String& error);

    int getNumChannels() const noexcept override { return (int) reader->numChannels; }
    bool readNext (float* const* destination, int numSamples) override;

    double getSampleRate() const noexcept { return reader->sampleRate; }
    juce::int64 getLengthInSamples() const noexcept { return reader->lengthInSamples; }
    double getDurationSeconds() const noexcept { return (double) reader->lengthInSamples / reader->sampleRate; }
    juce::String getFormatName() const { return reader->getFormatName(); }
    const juce::File& getFile() const noexcept { return file; }

private:
    AudioInputFile (const juce::File& sourceFile, std::unique_ptr<juce::AudioFormatReader> sourceReader);

    /** Frames read from the file at once: reading block by block would cost a system call for
        every block, which dominates the render at small block sizes.
    */
    static constexpr int chunkSize = 16384;

    juce::File file;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> chunk;
    juce::int64 chunkStart = 0; // file position of the chunk's first frame
    int chunkUsed = 0, chunkFilled = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioInputFile)
};

} // namespace Sunderix
