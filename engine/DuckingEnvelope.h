#pragma once

namespace Sunderix
{
/** The broadband gain computer. Fed one conditioned sidechain sample at a time, it returns
    the gain (0 to 1) for the matching main sample: a fast peak detector decides whether the
    sidechain is active, the gain moves toward the ducked level with the attack time, holds
    there for the hold time once the sidechain is quiet, and then returns to unity along one
    of six release curves over the release time.

    Plain values only: nothing here allocates, and every call is real-time safe.
*/
class DuckingEnvelope
{
public:
    /** Stores the sample rate, derives the detector's 10 ms decay from it and returns to idle.
        The times are converted to samples by configure(), so configure again after a change
        of rate.
    */
    void prepare (double newSampleRate) noexcept;

    /** Returns to idle with unity gain; the settings are kept. */
    void reset() noexcept;

    /** While disabled, process() returns 1 and the running state stays where it is. */
    void setEnabled (bool shouldBeEnabled) noexcept;

    /** Depth (0 to 1), attack, release and hold in ms, and the release curve index (0 to 5).
        The running state is kept, so a change takes effect from the next sample on.
    */
    void configure (float newDuckAmount, float newAttackMs, float newReleaseMs, float newHoldMs, int newReleaseShape) noexcept;

    /** One sidechain sample in, the gain for this sample out. A non-finite sample counts as
        silence, so bad input cannot leave the detector stuck.
    */
    float process (float x) noexcept;

    /** Release curve number shapeIndex at h in [0, 1): 0 at h = 0, rising to 1 at h = 1.
        0 linear, 1 exponential, 2 logarithmic, 3 S-curve, 4 hold then linear, 5 punch; any
        other index is linear.
    */
    static float releaseCurve (int shapeIndex, float h) noexcept;

    bool isEnabled() const noexcept { return enabled; }
    float getGain() const noexcept { return gain; }
    float getTarget() const noexcept { return target; }
    float getLevel() const noexcept { return level; }
    float getLevelDecay() const noexcept { return levelDecay; }
    float getAttackCoef() const noexcept { return attackCoef; }
    int getHoldSamples() const noexcept { return holdSamples; }
    int getReleaseSamples() const noexcept { return releaseSamples; }
    bool isHolding() const noexcept { return holding; }
    bool isReleasing() const noexcept { return releasing; }

private:
    void recover() noexcept;

    bool enabled = false;
    double sampleRate = 44100.0;
    float duckAmount = 1.0f;
    float attackMs = 0.0f, releaseMs = 100.0f, holdMs = 0.0f;
    int releaseShape = 1;

    float level = 0.0f;
    float levelDecay = 0.9995f;
    float gain = 1.0f;
    float target = 1.0f;
    float attackCoef = 0.0f;
    int holdSamples = 0, holdCounter = 0;
    int releaseSamples = 100, releaseCounter = 0;
    float releaseStartGain = 1.0f;
    bool holding = false, releasing = false;
    int quietCount = 0;
};
} // namespace Sunderix
