#pragma once

namespace Sunderix
{
/** The meter values of one block, published for the editor. */
struct ReductionSlot
{
    float inputDuckingDepth = 0.0f;
    float duckingDepth = 0.0f;
};

} // namespace Sunderix
