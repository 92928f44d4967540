#pragma once

#include "engine/SpectrumExchange.h"

#include <array>

namespace Sunderix
{
/** The inclusive range of FFT bins one analyser band reads. */
struct AnalyzerBand
{
    int firstBin = 1;
    int lastBin = 1;
};

/** What the spectrum analyser shows, kept apart from its drawing: the band table for the current
    analysis rate and the smoothed output and sidechain levels, advanced once per timer tick from
    the published exchange.

    The sidechain is held normalised to its own loudest level (sidechainScale), so that its shape
    stays readable while its overall level falls away.
*/
class AnalyzerSpectra
{
public:
    static constexpr int numBands = 256;
    static constexpr int numLowBins = 32; // the bins drawn directly below 300 Hz, where bands are narrower than bins
    static constexpr int idleHoldTicks = 50;

    /** Rebuilds the band table for a sample rate in Hz (above 0) and remembers the rate. */
    void updateBands (float sampleRate) noexcept;

    /** A band's level in a magnitude array of spectrumNumBins: its single bin, or the RMS of its bins. */
    float bandLevel (const SpectrumFrame::Bins& magnitudes, int band) const noexcept;

    /** One timer tick: reads the published frame, rebuilding the band table when its rate changed,
        and smooths or decays the display. Returns false, changing nothing else, while no band
        table exists yet.
    */
    bool update (const SpectrumExchange& exchange, int inputIndex) noexcept;

    /** Counts the ticks that changed anything the analyser draws from these spectra (a band
        table, a curve, the sidechain's scale), so that a tick that changed nothing, such as one
        between two published frames or after a decay has finished, needs no repaint.
    */
    int getPictureVersion() const noexcept { return pictureVersion; }

    /** Forgets the sidechain display, for a change of input. */
    void clearSidechain() noexcept;

    const std::array<AnalyzerBand, numBands>& getBands() const noexcept { return bands; }
    float getBandSampleRate() const noexcept { return bandSampleRate; }
    const std::array<float, numBands>& getOutputBands() const noexcept { return outputBands; }
    const std::array<float, numLowBins>& getOutputLowBins() const noexcept { return outputLowBins; }
    const std::array<float, numBands>& getSidechainBands() const noexcept { return sidechainBands; }
    const std::array<float, numLowBins>& getSidechainLowBins() const noexcept { return sidechainLowBins; }
    float getSidechainScale() const noexcept { return sidechainScale; }
    int getIdleTicks() const noexcept { return idleTicks; }

private:
    /** What the analyser draws from these spectra, for finding out whether a tick changed it. */
    struct Picture
    {
        float bandSampleRate = 0.0f;
        float sidechainScale = 0.0f;
        std::array<float, numBands> outputBands{};
        std::array<float, numLowBins> outputLowBins{};
        std::array<float, numBands> sidechainBands{};
        std::array<float, numLowBins> sidechainLowBins{};

        bool operator== (const Picture& other) const noexcept;
    };

    Picture picture() const noexcept;
    bool updateValues (const SpectrumExchange& exchange, int inputIndex) noexcept;
    void smoothOutput (const SpectrumFrame& frame) noexcept;
    void updateSidechain (const SpectrumFrame& frame) noexcept;
    void decayOutput() noexcept;
    void decaySidechain() noexcept;

    std::array<AnalyzerBand, numBands> bands{};
    float bandSampleRate = 0.0f;

    std::array<float, numBands> outputBands{};
    std::array<float, numLowBins> outputLowBins{};
    std::array<float, numBands> sidechainBands{};
    std::array<float, numLowBins> sidechainLowBins{};
    std::array<float, numBands> sidechainLevels{}; // scratch: this frame's sidechain band levels
    float sidechainScale = 0.0f;
    int lastFrameCounter = 0;
    int idleTicks = 0;
    int pictureVersion = 0;
    Picture previous; // scratch: the picture before a tick
};

/** Moves a display value toward a target at one rate rising and another falling; values that
    end up below 1e-4 become 0, so that decays finish.
*/
inline float smoothToward (float value, float target, float upRate, float downRate) noexcept
{
    value += (target - value) * (target > value ? upRate : downRate);
    return value < 1.0e-4f ? 0.0f : value;
}

} // namespace Sunderix
