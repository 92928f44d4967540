#pragma once

namespace Sunderix
{
/** One second-order IIR section in transposed direct form II, single precision, with a0
    normalised to 1. It starts as a pass-through (b0 = 1, everything else 0).
*/
class BiquadSection
{
public:
    /** Replaces the coefficients (a0 = 1) and keeps the state, so a redesign does not click. */
    void setCoefficients (float newB0, float newB1, float newB2, float newA1, float newA2) noexcept
    {
        b0 = newB0;
        b1 = newB1;
        b2 = newB2;
        a1 = newA1;
        a2 = newA2;
    }

    void reset() noexcept
    {
        s1 = 0.0f;
        s2 = 0.0f;
    }

    float process (float x) noexcept
    {
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

private:
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};
} // namespace Sunderix
