#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/DelayLine.h"
#include "engine/DuckingEnvelope.h"
#include "engine/InputSettings.h"
#include "engine/MuteWindow.h"
#include "engine/RealFft.h"
#include "engine/SidechainConditioner.h"
#include "engine/SpectralDetector.h"
#include "model/DefaultSampleRate.h"
#include "model/SpectralShape.h"
#include "model/TransformSize.h"

#include <array>

namespace Sunderix
{
/** The engine that runs whenever envelope mode is off. The main signal goes through a
    2048-point short-time transform with a new frame every 512 samples; in "Spectral" band mode
    only the bins in which the sidechain has energy are lowered (deepened by the user's spectral
    shape), in "Fullscale" band mode one broadband gain from a DuckingEnvelope scales the
    resynthesised signal. The main signal leaves exactly 2048 samples plus the lookahead later.

    Everything is sized at construction or in prepare(); process() never allocates.

    Threads: one owner at a time, the audio thread while blocks run and the preparing thread
    otherwise; only the shape belongs to the message side, and the audio thread reads its weights
    through the processor's ShapeWeightTable.
*/
class SpectralEngine
{
public:
    static constexpr int fftOrder = transformOrder;
    static constexpr int fftSize = transformSize;
    static constexpr int numBins = transformNumBins;
    static constexpr int hopSize = transformHopSize;
    static constexpr int outputRingSize = 2 * fftSize;

    using Settings = InputSettings;

    SpectralEngine();

    void prepare (double newSampleRate, int maximumBlockSize);
    void reset() noexcept;
    void configure (const Settings& newSettings) noexcept;
    void updateLookahead() noexcept;

    /** Ducks channels 0 and 1 of the buffer in place. sidechain is the sidechain's first
        channel, or nullptr when there is none.
    */
    void process (juce::AudioBuffer<float>& buffer, const float* sidechain, int numSamples) noexcept;

    /** The shaper weights to use; the processor points this at its own table. */
    void setWeightTable (const ShapeWeightTable* table) noexcept { weightTable = table; }

    void setOutputGain (float newGain) noexcept { outputGain = newGain; }
    SidechainConditioner& getConditioner() noexcept { return conditioner; }
    SpectralShape& getShape() noexcept { return shape; }
    const SpectralShape& getShape() const noexcept { return shape; }

    /** The lookahead delay of the main signal, in samples (the transform's 2048 come on top). */
    int getMainDelaySamples() const noexcept { return mainDelay.getDelaySamples(); }
    const Settings& getSettings() const noexcept { return settings; }

    /** 1 - bin gain of the last frame, possibly raised by the broadband gain of the last block. */
    const float* getBinReduction() const noexcept { return binReduction.data(); }
    float getInputDuckingDepth() const noexcept { return inputDuckingDepth; }
    float getDuckingDepth() const noexcept { return duckingDepth; }
    const SpectralDetector& getDetector() const noexcept { return detector; }

private:
    struct FrameSettings
    {
        float duckAmount = 1.0f;
        bool enabled = false;
        BandMode bandMode = BandMode::spectral;
    };

    struct BlockState
    {
        float* left = nullptr;
        float* right = nullptr;
        const float* sidechain = nullptr;
        bool broadbandActive = false, muteActive = false;
        float minGain = 1.0f, minSmoothed = 1.0f;
        float lastOutputSample = 0.0f;
    };

    void processStretch (BlockState& block, int start, int readIndex, int length) noexcept;
    void runFrame() noexcept;
    void analyseMain() noexcept;
    void analyseSidechain() noexcept;
    void applyBinGains() noexcept;
    void resynthesise() noexcept;
    void transformRing (const float* ring, RealFft& transform) noexcept;

    // One transform per signal, so that each frame's bins stay in its transform's own buffer:
    // the main channels' from analysis through the bin gains to resynthesis.
    std::array<RealFft, 2> mainTransforms{{RealFft{fftOrder}, RealFft{fftOrder}}};
    RealFft sidechainTransform{fftOrder};
    std::array<float, fftSize> window{}, synthesisWindow{};
    SpectralDetector detector;
    DelayLine mainDelay;
    float appliedLookaheadMs = 0.0f;
    bool prepared = false;
    double sampleRate = defaultSampleRate;
    float outputGain = 1.0f;

    std::array<std::array<float, fftSize>, 2> inputRing{};
    std::array<float, fftSize> sidechainRing{};
    std::array<std::array<float, outputRingSize>, 2> outputRing{};
    std::array<float, numBins> sidechainMagnitudes{};
    std::array<float, numBins> binReduction{};

    // The broadband gain computed from sidechain sample n must scale the output sample that
    // carries main sample n, which leaves the transform fftSize samples later.
    std::array<float, fftSize> broadbandGainRing{};
    int unityGainsWritten = fftSize; // trailing run of 1.0 gains in the ring, up to its size

    int inIndex = 0;
    int outReadIndex = 0;
    int outWriteIndex = hopSize;
    int hopCounter = hopSize;

    Settings settings;
    FrameSettings frameSettings;
    float inputDuckingDepth = 0.0f;
    float duckingDepth = 0.0f;

    MuteWindow mute{MuteWindow::Variant::spectral};
    SidechainConditioner conditioner;
    // Message side only (the window's edits, a restore, a save, a prepare); the audio thread
    // reads the shape's weights through weightTable, never the shape itself once a table is set.
    SpectralShape shape;
    // Set by the processor while preparing, before blocks start.
    const ShapeWeightTable* weightTable = nullptr;
    DuckingEnvelope broadband;
    float smoothedGain = 1.0f;
    float gainSmoothing = 0.0f;
    int quietCount = 0;
    bool sidechainQuiet = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectralEngine)
};

} // namespace Sunderix
