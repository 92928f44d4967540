#pragma once

namespace Sunderix
{
/** One input's ducking settings as the engines use them, read from the parameter tree once per block. */
struct InputSettings
{
    bool enabled = false;
    float duckAmount = 1.0f;   // 0..1
    float attackMs = 0.0f;
    float releaseMs = 100.0f;  // effective release, after tempo synchronisation
    float holdMs = 0.0f;
    int releaseShape = 1;      // 0..5, see DuckingEnvelope::releaseCurve
    bool muteEnabled = false;
    float muteLengthMs = 5.0f;
    float lookaheadMs = 0.0f;
};

} // namespace Sunderix
