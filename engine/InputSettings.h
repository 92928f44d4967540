#pragma once

#include "model/ParameterChoices.h"
#include "model/ParameterTable.h"

#include <tuple>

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

/** A field of InputSettings and the parameter it is read from. */
template <typename Value>
struct FollowedField
{
    Value InputSettings::*field;
    ParameterKey key;
    /** A float field takes a new value only when it moved by more than this, so that a knob's
        jitter does not reconfigure the engines; any other field takes every change.
    */
    float tolerance = 0.0f;
    /** The parameter's plain value is divided by this: a percentage by 100. */
    float divisor = 1.0f;
};

/** Every field with the parameter it follows. The snapshot reads, compares and adopts the
    settings through this list, so a field listed here reaches both engines with no other change.
    A toggle reads as on above 0.5 and a choice as its index; the tolerance and the divisor count
    for floats only. (One rule stands beside the list, in the snapshot: the band's mode and edges
    move together.)

    The release time listed here is the one without tempo: while the release follows the host's
    tempo, the snapshot puts the synced release in its place.
*/
inline constexpr auto inputSettingsFields = std::make_tuple (
    FollowedField<bool>{&InputSettings::enabled, ParameterKey::enabled},
    FollowedField<float>{&InputSettings::duckAmount, ParameterKey::duckAmount, 0.001f, 100.0f},
    FollowedField<float>{&InputSettings::attackMs, ParameterKey::attackTime, 0.001f},
    FollowedField<float>{&InputSettings::releaseMs, ParameterKey::releaseTime, 0.001f},
    FollowedField<ReleaseShape>{&InputSettings::releaseShape, ParameterKey::releaseShape},
    FollowedField<float>{&InputSettings::holdMs, ParameterKey::holdTime, 0.001f},
    FollowedField<bool>{&InputSettings::muteEnabled, ParameterKey::muteEnabled},
    FollowedField<float>{&InputSettings::muteLengthMs, ParameterKey::muteLength, 0.001f},
    FollowedField<float>{&InputSettings::lookaheadMs, ParameterKey::lookahead, 0.001f},
    FollowedField<BandMode>{&InputSettings::bandMode, ParameterKey::bandMode},
    FollowedField<float>{&InputSettings::bandLowHz, ParameterKey::bandLowFreq, 0.1f},
    FollowedField<float>{&InputSettings::bandHighHz, ParameterKey::bandHighFreq, 0.1f});

} // namespace Sunderix
