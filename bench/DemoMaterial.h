#pragma once

#include "render/DemoGenerator.h"

namespace SunderixBench
{
/** The demo's material, synthesised once: a stereo bed and a mono kick, which the benchmarks
    loop through the plug-in.
*/
struct DemoMaterial
{
    juce::AudioBuffer<float> bed = Sunderix::DemoGenerator::makeBed();
    juce::AudioBuffer<float> kick = Sunderix::DemoGenerator::makeKick();
};

inline const DemoMaterial& demoMaterial()
{
    static const DemoMaterial material;
    return material;
}

} // namespace SunderixBench
