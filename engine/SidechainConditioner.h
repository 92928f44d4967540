#pragma once

#include "engine/BiquadSection.h"
#include "model/DefaultSampleRate.h"
#include "model/ParameterChoices.h"

#include <array>

namespace Sunderix
{
/** Shapes the sidechain before detection: an optional Butterworth high-pass and low-pass
    (12, 24 or 48 dB per octave), then, whenever either is on, a 10 Hz DC blocker and a level
    compensation that gives the filtered signal back up to 20 dB, so that filtering away most
    of a bass-heavy sidechain does not make the detector miss it.

    Engines call process() only while isActive(); otherwise the sidechain is used untouched.
*/
class SidechainConditioner
{
public:
    /** One second-order section in double precision, a0 normalised to 1. */
    struct Coefficients
    {
        double b0, b1, b2, a1, a2;
    };

    /** Stores the rate, derives the DC blocker and the level followers from it, redesigns both
        filters and clears all state.
    */
    void prepare (double newSampleRate);

    /** Copies the switch; redesigns only when the corner moved by more than 0.1 Hz or the
        slope changed.
        @returns true when it redesigned.
    */
    bool setHighPass (bool enabled, float frequencyHz, FilterSlope slope) noexcept;

    /** The low-pass counterpart of setHighPass(). */
    bool setLowPass (bool enabled, float frequencyHz, FilterSlope slope) noexcept;

    /** Designs both filters for the current corners and writes them into every section of
        their cascades. The section states are kept.
    */
    void redesign() noexcept;

    /** Clears the sections, the DC blocker and both level followers; the settings stay. */
    void reset() noexcept;

    /** True when either filter is switched on. */
    bool isActive() const noexcept { return hpEnabled || lpEnabled; }

    /** One sidechain sample. A non-finite sample counts as silence, so it can never poison
        the filter state or the level followers. While neither filter is on the sample is
        returned as it is.
    */
    float process (float x) noexcept;

    /** process() over a block: in and out may be the same. Keeping the loop in one place lets
        the filter state stay in registers for the whole block.
    */
    void process (const float* in, float* out, int numSamples) noexcept;

    /** The corner actually designed: limited to 0.499 of the sample rate and to at least 1 Hz. */
    static double clampCornerFrequency (double frequencyHz, double rate) noexcept;

    /** One 12 dB/oct Butterworth high-pass section by the bilinear transform with prewarping. */
    static Coefficients designHighPass (double frequencyHz, double rate) noexcept;

    /** One 12 dB/oct Butterworth low-pass section by the bilinear transform with prewarping. */
    static Coefficients designLowPass (double frequencyHz, double rate) noexcept;

    /** Sections run for a slope: one 12 dB/oct section per 12 dB. */
    static int sectionCount (FilterSlope slope) noexcept;

    bool isHighPassEnabled() const noexcept { return hpEnabled; }
    bool isLowPassEnabled() const noexcept { return lpEnabled; }
    float getHighPassFrequency() const noexcept { return hpFreq; }
    float getLowPassFrequency() const noexcept { return lpFreq; }
    FilterSlope getHighPassSlope() const noexcept { return hpSlope; }
    FilterSlope getLowPassSlope() const noexcept { return lpSlope; }
    float getDcCoef() const noexcept { return dcCoef; }
    float getLevelDecay() const noexcept { return levelDecay; }
    float getPreLevel() const noexcept { return preLevel; }
    float getPostLevel() const noexcept { return postLevel; }

private:
    static constexpr int maxSections = 4;

    bool hpEnabled = false, lpEnabled = false;
    float hpFreq = 100.0f, lpFreq = 10000.0f;
    FilterSlope hpSlope = FilterSlope::db12, lpSlope = FilterSlope::db12;
    std::array<BiquadSection, maxSections> highPass;
    std::array<BiquadSection, maxSections> lowPass;
    float dcX1 = 0.0f, dcY1 = 0.0f;
    float dcCoef = 0.995f;
    float preLevel = 0.0f, postLevel = 0.0f;
    float levelDecay = 0.999f;
    double sampleRate = defaultSampleRate;
};
} // namespace Sunderix
