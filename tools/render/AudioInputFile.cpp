/*
 * Opens an audio file for the renderer and then hands out its frames in order. open runs every
 * check up front and builds the object only when they all pass, so readNext never meets a bad
 * reader. readNext serves each request from one chunk of chunkSize frames and reads the next chunk
 * only once the current one is used up.
 */
#include "render/AudioInputFile.h"

namespace Sunderix
{
AudioInputFile::AudioInputFile (const juce::File& sourceFile, std::unique_ptr<juce::AudioFormatReader> sourceReader)
    : file (sourceFile)
    , reader (std::move (sourceReader))
    , chunk ((int) reader->numChannels, chunkSize)
{
}

std::unique_ptr<AudioInputFile> AudioInputFile::open (const juce::File& file,
                                                      const juce::String& role,
                                                      juce::AudioFormatManager& formats,
                                                      juce::String& error)
{
    const auto name = role + " " + file.getFullPathName().quoted();

    if (!file.exists())
    {
        error = name + " does not exist";
        return nullptr;
    }

    if (file.isDirectory())
    {
        error = name + " is a directory, not an audio file";
        return nullptr;
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (!stream->openedOk())
    {
        error = name + " cannot be read: " + stream->getStatus().getErrorMessage();
        return nullptr;
    }

    // The stream only serves to report why the file cannot be opened; it is released before the
    // reader opens the file on its own.
    stream.reset();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        error = name + " is not a readable WAV, AIFF, FLAC or Ogg Vorbis file";
        return nullptr;
    }

    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = name + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo files are supported";
        return nullptr;
    }

    // Written as a negated range so that a NaN rate, for which both comparisons are false, is also
    // rejected.
    if (!(reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0))
    {
        error = name + " has an unusable sample rate (" + juce::String (reader->sampleRate) + " Hz)";
        return nullptr;
    }

    if (reader->lengthInSamples <= 0)
    {
        error = name + " contains no audio";
        return nullptr;
    }

    return std::unique_ptr<AudioInputFile> (new AudioInputFile (file, std::move (reader)));
}

bool AudioInputFile::readNext (float* const* destination, int numSamples)
{
    auto done = 0;

    while (done < numSamples)
    {
        // The first call also arrives here, since both counters start at 0; chunkStart then stays
        // 0 and the first chunk is read from frame 0. With 512-frame blocks, one chunk serves 32
        // calls before the next read.
        if (chunkUsed == chunkFilled)
        {
            // The reader returns zeros for the part of a request that lies past the end of the file.
            chunkStart += chunkFilled;
            chunkUsed = 0;
            chunkFilled = chunkSize;

            // On failure the destination may already hold part of the request.
            if (!reader->read (chunk.getArrayOfWritePointers(), getNumChannels(), chunkStart, chunkSize))
                return false;
        }

        // The count is whichever is smaller: what the request still needs or what the chunk still
        // holds. With 512 requested and 100 left, it copies 100, refills, then copies 412.
        const auto count = juce::jmin (numSamples - done, chunkFilled - chunkUsed);

        for (int c = 0; c < getNumChannels(); ++c)
            juce::FloatVectorOperations::copy (destination[c] + done, chunk.getReadPointer (c, chunkUsed), count);

        chunkUsed += count;
        done += count;
    }

    return true;
}

} // namespace Sunderix
