#pragma once

#include "model/DefaultSampleRate.h"

namespace Sunderix
{
/** Silences the main signal briefly at each new sidechain onset, on top of the ducking, to
    clear space for a transient. The mute lasts the mute length plus the lookahead, fades out
    and in over 0.5 ms, and starts at a zero crossing of the main signal (or after 64 samples
    of search, or at once when the main signal is near silence) so that it does not click.

    The fullscale variant arms on an onset unless a 50 ms cooldown after the previous mute is
    running. The spectral variant waits 2048 samples before it searches, to line up with that
    engine's analysis delay, and counts a new onset only after the sidechain has fallen below
    0.001 since the last one.
*/
class MuteWindow
{
public:
    enum class Variant
    {
        fullscale,
        spectral
    };

    explicit MuteWindow (Variant variantToUse) noexcept;

    /** Derives the fade length, the detector decay and (fullscale) the cooldown from the rate.
        The mute length is derived by configure(), so configure again after a change of rate.
    */
    void prepare (double newSampleRate) noexcept;

    /** Switch, mute length and lookahead in ms. The window spans both, fades included, and
        is limited to 1,000,000 samples. Switching off returns to idle.
    */
    void configure (bool muteEnabled, float muteLengthMs, float lookaheadMs) noexcept;

    /** Returns to idle; the previous main sample is kept. */
    void reset() noexcept;

    /** One sample: the conditioned sidechain sample and the main sample the mute applies to.
        Returns the mute gain (0 to 1) and records the main sample for the next zero-crossing
        test. Non-finite samples count as 0.
    */
    float process (float sidechainSample, float mainSample) noexcept;

    /** For samples in which the engine does not call process(): only records the main sample. */
    void skip (float mainSample) noexcept;

    Variant getVariant() const noexcept { return variant; }
    bool isEnabled() const noexcept { return enabled; }
    bool isMuting() const noexcept { return muting; }
    bool isSearching() const noexcept { return searching; }
    bool isPending() const noexcept { return pending; }
    bool isRearmed() const noexcept { return rearmed; }
    float getGain() const noexcept { return gain; }
    float getLevel() const noexcept { return level; }
    int getLengthSamples() const noexcept { return lengthSamples; }
    int getFadeSamples() const noexcept { return fadeSamples; }
    int getCooldownSamples() const noexcept { return cooldownSamples; }
    int getCooldown() const noexcept { return cooldown; }

private:
    float processFullscale (float x, float s) noexcept;
    float processSpectral (float x, float s) noexcept;
    void followLevel (float x) noexcept;
    void searchZeroCrossing (float s) noexcept;
    void advanceMute() noexcept;

    Variant variant;
    double sampleRate = defaultSampleRate;

    bool enabled = false;
    int lengthSamples = 0;
    int remaining = 0;
    bool muting = false;
    float gain = 1.0f;
    float level = 0.0f, prevLevel = 0.0f;
    float levelDecay = 0.99f;
    bool searching = false;
    int timeout = 0;
    float prevSample = 0.0f;
    int fadeSamples = 0;
    int cooldown = 0, cooldownSamples = 0;
    bool pending = false;
    int pendingCounter = 0;
    bool rearmed = true;
};
} // namespace Sunderix
