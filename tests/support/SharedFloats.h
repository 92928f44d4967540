#pragma once

#include "model/SharedFloatArray.h"

#include <vector>

namespace SunderixTest
{
/** The values of a published array, to compare with expected ones. */
template <size_t numElements>
std::vector<float> valuesOf (const Sunderix::SharedFloatArray<numElements>& array)
{
    std::vector<float> values (numElements);

    for (size_t i = 0; i < numElements; ++i)
        values[i] = array[i];

    return values;
}

} // namespace SunderixTest
