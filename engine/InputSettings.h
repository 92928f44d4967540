#pragma once

#include "model/ParameterChoices.h"

namespace Sunderix
{
/** One input's ducking settings as both engines take them, read from the parameters by the
    processor's snapshot once a block.
*/
struct InputSettings
{
    bool enabled = false;
    float duckAmount = 1.0f; // 0..1
    float attackMs = 0.0f;
    float releaseMs = 100.0f; // effective release, after tempo synchronisation
    float holdMs = 0.0f;
    ReleaseShape releaseShape = ReleaseShape::exponential;
    bool muteEnabled = false;
    float muteLengthMs = 5.0f;
    float lookaheadMs = 0.0f;

    // Only the spectral engine uses these.
    BandMode bandMode = BandMode::spectral;
    float bandLowHz = 0.0f;
    float bandHighHz = 0.0f;
};

} // namespace Sunderix
