#pragma once

#include <array>

namespace Sunderix
{
/** The release curves, in the order of the "Shape" parameter's choices. */
enum class ReleaseShape
{
    linear,
    exponential,
    logarithmic,
    sCurve,
    holdRelease,
    punch
};

/** How an input ducks, in the order of its band mode parameter's choices. */
enum class BandMode
{
    spectral,
    fullscale
};

/** The detector filters' slopes, in the order of their choices. */
enum class FilterSlope
{
    db12,
    db24,
    db48
};

/** One note value of the synchronised release: its name in the list and its length in beats
    (quarter notes).
*/
struct ReleaseDivision
{
    const char* name;
    float beats;
};

/** The synchronised release's note values, in the order of the division parameter's choices. */
inline constexpr std::array<ReleaseDivision, 12> releaseDivisions{{{"1/32T", 1.0f / 12.0f},
                                                                   {"1/32", 1.0f / 8.0f},
                                                                   {"1/16T", 1.0f / 6.0f},
                                                                   {"1/32D", 3.0f / 16.0f},
                                                                   {"1/16", 1.0f / 4.0f},
                                                                   {"1/8T", 1.0f / 3.0f},
                                                                   {"1/16D", 3.0f / 8.0f},
                                                                   {"1/8", 1.0f / 2.0f},
                                                                   {"1/4T", 2.0f / 3.0f},
                                                                   {"1/8D", 3.0f / 4.0f},
                                                                   {"1/4", 1.0f},
                                                                   {"1/4D", 3.0f / 2.0f}}};

/** A new instance's division: "1/8". */
inline constexpr int defaultReleaseDivision = 7;

} // namespace Sunderix
