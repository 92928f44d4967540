/*
 * Ducks a stereo signal through a short-time transform. process cuts each block into stretches
 * that end at a ring wrap or a frame boundary. For each stretch, processStretch copies the main
 * and conditioned sidechain samples into fftSize-long input rings and reads finished audio from a
 * 2·fftSize overlap-add ring. Every hopSize samples, runFrame windows and transforms the rings,
 * scales both main spectra bin by bin from the detector and the shape weights, and adds the
 * windowed inverse back into the output ring. In fullscale mode a broadband gain waits fftSize
 * samples in its own ring and is smoothed before it scales the output.
 */
#include "engine/SpectralEngine.h"

#include <algorithm>
#include <cmath>

namespace Sunderix
{
namespace
{
// A sidechain sample below this magnitude counts as quiet. A run of 220 quiet samples marks the
// sidechain silent, and analyseSidechain then skips its transform and hands the detector zero
// magnitudes.
constexpr float quietThreshold = 0.01f;
constexpr int quietSamplesForSilence = 220;
// The squared Hann window at 75 % overlap sums to 1.5: this makes unity gain exact.
constexpr float overlapAddScale = 2.0f / 3.0f;
} // namespace

SpectralEngine::SpectralEngine()
{
    for (size_t i = 0; i < window.size(); ++i)
    {
        // This is the periodic Hann form: it divides by fftSize, not fftSize − 1, which is what
        // lets the overlapped squared windows sum to the constant that overlapAddScale cancels.
        const auto hann = (1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / fftSize)) / 2.0;
        window[i] = (float) hann;
        // The resynthesised frame is windowed again and overlap-added with the 2/3 that makes
        // unity gain exact; the inverse transform's division by the length joins them here.
        synthesisWindow[i] = (float) (hann * overlapAddScale / fftSize);
    }

    // The ring starts as all ones, so until real broadband gains have travelled through it the
    // delayed gain reads back as unity.
    broadbandGainRing.fill (1.0f);
}

void SpectralEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    detector.prepare (sampleRate);
    mainDelay.prepare (sampleRate, maximumBlockSize, 2);
    appliedLookaheadMs = 0.0f;
    conditioner.prepare (sampleRate);
    mute.prepare (sampleRate);
    shape.prepareKeepingPoints (sampleRate);
    broadband.prepare (sampleRate);
    // This is a one-pole coefficient with a 0.5 ms time constant, e.g. 48000 Hz gives 24 samples
    // and exp(−1/24) ≈ 0.959. The max keeps the divisor at 1 or more, so the coefficient never
    // drops below exp(−1).
    gainSmoothing = (float) std::exp (-1.0 / std::max (1.0, sampleRate * 0.5 / 1000.0));
    prepared = true;
    // Rerunning configure hands the freshly prepared envelope and mute window the stored settings
    // again. The reset that follows starts the rings, indices and detectors from rest at the new
    // rate.
    configure (settings);
    reset();
}

void SpectralEngine::reset() noexcept
{
    mainDelay.clear();

    for (auto& ring : inputRing)
        ring.fill (0.0f);

    for (auto& ring : outputRing)
        ring.fill (0.0f);

    sidechainRing.fill (0.0f);

    for (auto* transform : {&mainTransforms[0], &mainTransforms[1], &sidechainTransform})
        std::fill (transform->getBins(), transform->getBins() + 2 * numBins, 0.0f);

    broadbandGainRing.fill (1.0f);
    // This matches the all-ones gain ring, so processStretch's unity fast path is open from the
    // first sample.
    unityGainsWritten = fftSize;
    conditioner.reset();
    detector.reset();
    mute.reset();
    broadband.reset();
    smoothedGain = 1.0f;
    quietCount = 0;
    sidechainQuiet = false;
    inIndex = 0;
    outReadIndex = 0;
    // The write position sits one hop ahead of the read position, which makes each input sample
    // leave exactly fftSize later. The first frame runs after hopSize samples and holds input
    // sample s at frame position s + fftSize − hopSize. resynthesise adds it at ring position s +
    // fftSize, where the read index reaches it fftSize samples after it arrived.
    outWriteIndex = hopSize;
    hopCounter = hopSize;
}

void SpectralEngine::configure (const Settings& newSettings) noexcept
{
    settings = newSettings;
    broadband.setEnabled (settings.enabled && settings.bandMode == BandMode::fullscale);
    broadband.configure (settings.duckAmount, settings.attackMs, settings.releaseMs, settings.holdMs, settings.releaseShape);
    mute.configure (settings.muteEnabled, settings.muteLengthMs, settings.lookaheadMs);
}

void SpectralEngine::updateLookahead() noexcept
{
    updateLookaheadDelay (mainDelay, appliedLookaheadMs, settings.enabled, settings.lookaheadMs);
}

void SpectralEngine::process (juce::AudioBuffer<float>& buffer, const float* sidechain, int numSamples) noexcept
{
    if (!prepared || buffer.getNumChannels() < 1)
        return;

    // Never trust numSamples beyond the buffer's own length.
    numSamples = std::min (numSamples, buffer.getNumSamples());
    const auto numMainChannels = std::min (2, buffer.getNumChannels());
    // The lookahead delay acts on the main channels before they enter the transform, so the
    // latency is the delay plus fftSize.
    mainDelay.process (buffer.getArrayOfWritePointers(), numMainChannels, numSamples);

    // Captured once per block; every frame run during this block reads these values instead of
    // settings.
    frameSettings = {settings.duckAmount, settings.enabled, settings.bandMode};

    BlockState block;
    block.left = buffer.getWritePointer (0);
    // With a single channel, right aliases left, so both transforms analyse the same signal.
    block.right = numMainChannels > 1 ? buffer.getWritePointer (1) : block.left;
    block.sidechain = sidechain;
    block.broadbandActive = frameSettings.bandMode == BandMode::fullscale && frameSettings.enabled;
    block.muteActive = settings.muteEnabled && frameSettings.enabled;

    // The rings wrap and a frame is due every hopSize samples; each stretch between those
    // points is contiguous in every ring.
    auto readIndex = outReadIndex;

    for (int n = 0; n < numSamples;)
    {
        // Each stretch stops at the first limit it meets. For example, 300 samples left,
        // hopCounter 100 and inIndex 2000 with fftSize 2048 give 48 samples, and the next stretch
        // starts at inIndex 0.
        const auto length = std::min ({numSamples - n, hopCounter, fftSize - inIndex, outputRingSize - readIndex});
        processStretch (block, n, readIndex, length);

        n += length;
        inIndex = (inIndex + length) % fftSize;
        readIndex = (readIndex + length) % outputRingSize;
        hopCounter -= length;

        if (hopCounter <= 0)
        {
            runFrame();
            hopCounter = hopSize;
        }
    }

    outReadIndex = readIndex;

    // When the mute is not applied, the window is still given the block's last output sample
    // through skip.
    if (!block.muteActive && numSamples > 0)
        mute.skip (block.lastOutputSample);

    // Only the main channels are output; the sidechain channels of the buffer keep their level
    // for the analysis that follows.
    if (std::abs (outputGain - 1.0f) > 1.0e-4f)
        for (int c = 0; c < numMainChannels; ++c)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), outputGain, numSamples);

    // In fullscale mode the meters report the block's deepest gains. Each bin's reduction is
    // raised to the deepest smoothed reduction, so a smoothed low of 0.7 lifts every bin to at
    // least 0.3.
    if (block.broadbandActive)
    {
        inputDuckingDepth = 1.0f - block.minGain;
        const auto smoothedReduction = 1.0f - block.minSmoothed;

        for (auto& r : binReduction)
            r = std::max (r, smoothedReduction);

        duckingDepth = std::max (duckingDepth, smoothedReduction);
    }
}

void SpectralEngine::processStretch (BlockState& block, int start, int readIndex, int length) noexcept
{
    // inIndex is the same position in the input, sidechain and gain rings, so one stretch fills
    // all three side by side.
    const auto in = (size_t) inIndex;
    const auto read = (size_t) readIndex;
    auto* left = block.left + start;
    auto* right = block.right + start;

    std::copy (left, left + length, inputRing[0].data() + in);
    std::copy (right, right + length, inputRing[1].data() + in);

    // Conditioned sidechain into its ring, counting the quiet run (it saturates: only reaching
    // the threshold matters, and a long silence must not overflow it).
    auto* d = sidechainRing.data() + in;

    if (block.sidechain != nullptr)
    {
        const auto* x = block.sidechain + start;

        if (conditioner.isActive())
            for (int i = 0; i < length; ++i)
                d[i] = conditioner.process (x[i]);
        else
            std::copy (x, x + length, d);

        // Any sample at or above the threshold clears the run and the silent flag at once. Silence
        // needs 220 consecutive quiet samples, even across stretches and blocks.
        for (int i = 0; i < length; ++i)
        {
            if (std::abs (d[i]) < quietThreshold)
            {
                quietCount = std::min (quietCount + 1, quietSamplesForSilence);
                sidechainQuiet = sidechainQuiet || quietCount >= quietSamplesForSilence;
            }
            else
            {
                quietCount = 0;
                sidechainQuiet = false;
            }
        }
    }
    else
    {
        // Without a sidechain the whole stretch counts as quiet at once, e.g. a 300-sample stretch
        // saturates the count at 220 and sets sidechainQuiet.
        std::fill (d, d + length, 0.0f);
        quietCount = std::min (quietCount + length, quietSamplesForSilence);
        sidechainQuiet = sidechainQuiet || quietCount >= quietSamplesForSilence;
    }

    auto* a = outputRing[0].data() + read;
    auto* b = outputRing[1].data() + read;
    auto* gains = broadbandGainRing.data() + in;

    // Unity all the way through: the gain ring holds only ones and the smoothing rests at 1,
    // so every gain below would be an exact 1.
    const auto unityGain = !block.broadbandActive && unityGainsWritten >= fftSize && smoothedGain == 1.0f;

    // After broadband switches off, this loop keeps running and writes ones until fftSize of them
    // have pushed every older gain out of the ring and the smoothing has settled at 1. Only then
    // does the fast path skip it.
    if (!unityGain)
    {
        for (int i = 0; i < length; ++i)
        {
            // The gain leaves the ring exactly fftSize samples after its sidechain sample came in.
            const auto gain = block.broadbandActive ? broadband.process (d[i]) : 1.0f;
            // Read before write: this slot still holds the gain computed fftSize samples ago,
            // which lines up with the main sample now leaving the transform.
            const auto delayedGain = gains[i];
            gains[i] = gain;
            // The count resets on any non-unity gain and saturates at fftSize, the point where the
            // ring holds only ones.
            unityGainsWritten = gain == 1.0f ? std::min (unityGainsWritten + 1, fftSize) : 0;

            if (block.broadbandActive)
                block.minGain = std::min (block.minGain, delayedGain);

            // Drops follow the delayed gain instantly, while recoveries glide. For example, a
            // smoothed 0.5 under a delayed 1 with coefficient 0.959 becomes 0.5 + 0.041 · 0.5 ≈
            // 0.52.
            if (smoothedGain > delayedGain)
                smoothedGain = delayedGain;
            else
                smoothedGain += (1.0f - gainSmoothing) * (delayedGain - smoothedGain);

            block.minSmoothed = std::min (block.minSmoothed, smoothedGain);
            a[i] *= smoothedGain;
            b[i] *= smoothedGain;
        }
    }

    // Channel 1 is written before channel 0, so when right aliases left the final value is channel
    // 0's. The plain copy below keeps the same order for the same reason.
    if (block.muteActive)
    {
        for (int i = 0; i < length; ++i)
        {
            const auto m = mute.process (d[i], a[i]);
            right[i] = m * b[i];
            left[i] = m * a[i];
        }
    }
    else
    {
        std::copy (b, b + length, right);
        std::copy (a, a + length, left);
    }

    // Taken before the ring is zeroed, for mute.skip at the end of the block.
    block.lastOutputSample = a[length - 1];
    // Zeroing what was read readies these slots for later overlap-adds; without it, old frames
    // would add up on top of the new ones.
    std::fill (a, a + length, 0.0f);
    std::fill (b, b + length, 0.0f);
}

void SpectralEngine::runFrame() noexcept
{
    analyseMain();

    // A disabled input leaves the detector un-updated. applyBinGains then returns early, and the
    // spectra pass through unscaled.
    if (frameSettings.enabled)
        analyseSidechain();

    applyBinGains();
    resynthesise();
}

void SpectralEngine::transformRing (const float* ring, RealFft& transform) noexcept
{
    // Oldest sample first: the ring's write position is the start of the frame, so the frame is
    // the ring's tail followed by its head.
    const auto tail = fftSize - inIndex;
    auto* frame = transform.getSamples();
    // For example, at inIndex 512 with fftSize 2048, ring[512..2047] meets window[0..1535], and
    // ring[0..511] meets window[1536..2047].
    juce::FloatVectorOperations::multiply (frame, ring + inIndex, window.data(), tail);
    juce::FloatVectorOperations::multiply (frame + tail, ring, window.data() + tail, inIndex);
    transform.forward();
}

void SpectralEngine::analyseMain() noexcept
{
    for (size_t c = 0; c < 2; ++c)
        transformRing (inputRing[c].data(), mainTransforms[c]);
}

void SpectralEngine::analyseSidechain() noexcept
{
    // Fullscale mode ducks through the broadband gain, so the detector sees no sidechain spectrum
    // at all.
    if (frameSettings.bandMode == BandMode::fullscale)
    {
        sidechainMagnitudes.fill (0.0f);
    }
    else if (sidechainQuiet)
    {
        sidechainMagnitudes.fill (0.0f);
    }
    else
    {
        transformRing (sidechainRing.data(), sidechainTransform);
        sidechainTransform.getMagnitudes (sidechainMagnitudes.data());
    }

    // The detector is updated on every enabled frame, even with zero magnitudes, so a quiet
    // sidechain lets it release rather than freeze.
    detector.update (0, sidechainMagnitudes.data(), settings.attackMs, settings.releaseMs, settings.holdMs, settings.releaseShape);
}

void SpectralEngine::applyBinGains() noexcept
{
    // A disabled input, or a detector at rest (no reduction, no activity in any bin), leaves
    // every bin gain at exactly 1.
    if (!frameSettings.enabled || !detector.isActive (0))
    {
        // Clearing the meters here means a disabled or resting input reports no reduction.
        binReduction.fill (0.0f);
        duckingDepth = 0.0f;
        inputDuckingDepth = 0.0f;
        return;
    }

    // The processor's weight table is preferred; the shape itself is read only when no table has
    // been set.
    const auto* weights = weightTable != nullptr ? &weightTable->getActive() : nullptr;
    const auto duckAmount = frameSettings.duckAmount;
    auto largestReduction = 0.0f;
    auto largestActivity = 0.0f;

    for (int k = 0; k < numBins; ++k)
    {
        auto g = detector.getGain (k, true, duckAmount);
        const auto s = detector.getActivity (0, k) * duckAmount;
        largestActivity = std::max (largestActivity, s);

        // The shape deepens the cut in proportion to activity. For example, g 0.8, w 0.25 and s
        // 0.5 give 0.8 · (1 − 0.75 · 0.5) = 0.5.
        if (s > 0.001f)
        {
            const auto w = weights != nullptr ? (*weights)[(size_t) k] : shape.getWeight (k);
            g *= 1.0f - (1.0f - w) * s;
        }

        // The clamp keeps the product a pure attenuation within 0 to 1.
        g = std::clamp (g, 0.0f, 1.0f);
        const auto bin = (size_t) k;

        for (auto& transform : mainTransforms)
        {
            auto* spectrum = transform.getBins();
            // Each bin is stored as an interleaved real and imaginary pair, and both parts are
            // scaled by the same real gain, which leaves the phase untouched.
            spectrum[2 * bin] *= g;
            spectrum[2 * bin + 1] *= g;
        }

        binReduction[bin] = 1.0f - g;
        largestReduction = std::max (largestReduction, binReduction[bin]);
    }

    duckingDepth = largestReduction;
    inputDuckingDepth = largestActivity;
}

void SpectralEngine::resynthesise() noexcept
{
    // The frame is split where the ring wraps. For example, outWriteIndex 3072 in a 4096 ring
    // leaves 1024 slots at the end, so the remaining 1024 samples go to the ring's start.
    const auto head = outputRingSize - outWriteIndex;
    const auto first = std::min (fftSize, head);

    for (size_t c = 0; c < 2; ++c)
    {
        // The 1/fftSize scaling that this inverse leaves out is already folded into
        // synthesisWindow.
        mainTransforms[c].inverseUnscaled();
        const auto* frame = mainTransforms[c].getSamples();

        // ring += frame * synthesis window, split where the ring wraps.
        auto* ring = outputRing[c].data();
        juce::FloatVectorOperations::addWithMultiply (ring + outWriteIndex, frame, synthesisWindow.data(), first);
        juce::FloatVectorOperations::addWithMultiply (ring, frame + first, synthesisWindow.data() + first, fftSize - first);
    }

    // Each frame's region starts one hop after the previous one, which keeps it overlapping the
    // last three by 75 %.
    outWriteIndex = (outWriteIndex + hopSize) % outputRingSize;
}

} // namespace Sunderix
