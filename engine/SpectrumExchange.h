#pragma once

#include "model/ParameterChoices.h"
#include "model/SharedFloatArray.h"
#include "model/TransformSize.h"

#include <array>
#include <atomic>

namespace Sunderix
{
inline constexpr int spectrumNumBins = transformNumBins;

/** One published set of display spectra. Bin k lies at k * sampleRate / 2048 Hz. */
struct SpectrumFrame
{
    using Bins = SharedFloatArray<(size_t) spectrumNumBins>;

    Bins outputMagnitudes;                // |X[k]| / 2048 of output channel 0
    Bins sidechainMagnitudes;             // the same for the analysed sidechain channel
    Bins binReduction;                    // 1 - bin gain of the spectral engine, 0 = none
    std::atomic<int> sidechainSource{-1}; // analysis input the frame was written with, -1 = none
    std::atomic<float> sampleRate{0.0f};  // 0 until the processor is prepared

    void clear() noexcept
    {
        outputMagnitudes.fill (0.0f);
        sidechainMagnitudes.fill (0.0f);
        binReduction.fill (0.0f);
        sidechainSource.store (-1);
    }
};

/** What the audio thread publishes for the displays.

    Single writer (the audio thread), any number of readers (message-thread timers), no lock:
    the writer only ever fills frames[1 - publishedFrame]; once both of its spectra are complete it
    makes that frame the published one and increments frameCounter. A reader loads publishedFrame,
    reads that frame, and compares frameCounter with the value it saw last to learn whether a new
    frame arrived. A reader that is slower than two frames may see values of the next frame among
    those of its own; every value is atomic, so each one is whole. The scalar values are single
    atomics overwritten every block. prepareToPlay stamps the frames with the new rate and
    releaseResources clears them, while no block runs.
*/
struct SpectrumExchange
{
    std::array<SpectrumFrame, 2> frames;
    std::atomic<int> publishedFrame{0};
    std::atomic<int> frameCounter{0};
    std::atomic<float> duckingDepth{0.0f};
    std::array<std::atomic<float>, 1> inputDuckingDepth{{0.0f}};
    std::array<std::atomic<BandMode>, 1> inputBandMode{{BandMode::spectral}};
    std::atomic<float> currentGain{1.0f};
    std::atomic<float> sidechainPeak{0.0f};
};

} // namespace Sunderix
