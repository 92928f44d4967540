#pragma once

#include "render/SampleSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace Sunderix
{
/** Converts a source at another sample rate to the renderer's rate while streaming. Each
    channel goes through a 4-point Lagrange interpolator, with an 8th-order Butterworth low-pass
    at 45 % of the lower rate: before the interpolator when the rate goes down (against aliasing),
    after it when the rate goes up (against images). The interpolator's own two-sample delay is
    taken out; what remains is the low-pass's group delay, about 2 samples at 48 kHz (40 us),
    far below anything a ducking detector resolves.
*/
class SidechainResampler : public SampleSource
{
public:
    /** source must outlive this object. maximumBlockSize is the largest request readNext gets. */
    SidechainResampler (SampleSource& source, double sourceRate, double targetRate, int maximumBlockSize);

    int getNumChannels() const noexcept override { return numChannels; }
    bool readNext (float* const* destination, int numSamples) override;

private:
    static constexpr int numFilterSections = 8;
    using FilterChain = std::array<juce::IIRFilter, (size_t) numFilterSections>;

    bool fillPending (int needed);
    static void designLowPass (FilterChain& chain, double sampleRate, double cutoffHz);
    /** The chain's group delay at DC in seconds: the sum over its sections of 1 / (q * omega),
        with omega the analogue cutoff that the bilinear transform's prewarping places the
        digital cutoff at.
    */
    static double lowPassDelaySeconds (double cutoffHz, double filterRate);
    bool prime();
    static void applyChain (FilterChain& chain, float* samples, int numSamples) noexcept;

    SampleSource& source;
    const double ratio; // source samples per output sample
    const int numChannels;
    const bool filterBefore, filterAfter;

    juce::AudioBuffer<float> pending;
    int pendingCount = 0;
    std::vector<juce::LagrangeInterpolator> interpolators;
    std::vector<FilterChain> filters;
    int delayCompensation = 0; // output samples dropped at the start to undo the low-pass's delay
    bool primed = false;
};

} // namespace Sunderix
