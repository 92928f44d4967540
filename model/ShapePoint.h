#pragma once

#include <cstdint>

namespace Sunderix
{
/** The kind of a spectral shape node. The numeric values are stored in saved sessions and
    must never change.
*/
enum class ShapeFilterType : std::int32_t
{
    Bell = 0,     /**< a bump of extra ducking centred on the node frequency */
    LowShelf = 1, /**< the full amount below the node frequency, none above */
    HighShelf = 2 /**< the full amount above the node frequency, none below */
};

/** One node of a spectral shape, a plain record copied by value.

    A default-constructed node (1000 Hz, 0 dB, q 1, bell) is also the node a shape hands out
    for an index that does not exist.
*/
struct ShapePoint
{
    float frequency = 1000.0f;                          /**< Hz, 20 to 20000 */
    float gainDb = 0.0f;                                /**< extra ducking at full effect, 0 to 12 dB */
    float q = 1.0f;                                     /**< width, 0.1 to 10 */
    ShapeFilterType filterType = ShapeFilterType::Bell; /**< any value other than the shelves acts as a bell */
};
} // namespace Sunderix
