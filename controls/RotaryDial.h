#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Sunderix
{
/** The round dial shared by the knobs and by stock rotary sliders: shadow, gradient body, rim,
    highlight, pointer, track, value arc and hover ring. Only the proportions differ between them.
*/
struct RotaryDial
{
    juce::Point<float> centre;
    float bodyRadius = 0.0f;
    float trackRadius = 0.0f;
    float startAngle = 0.0f;
    float endAngle = 0.0f;
    float valueAngle = 0.0f;
    bool showValueArc = false;
    bool hover = false;
    bool down = false;

    void paint (juce::Graphics& g) const;
};

} // namespace Sunderix
