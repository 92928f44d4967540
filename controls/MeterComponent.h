#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Sunderix
{
/** The gain-reduction meter: a bar hanging from the top edge that grows with the ducking depth,
    a peak-hold line, a glow while ducking is deep, and a colour moving from the light towards the
    heavy colour with depth. It polls `valueSource` every 33 ms and smooths the value itself.
*/
class MeterComponent : public juce::Component,
                       public juce::SettableTooltipClient,
                       public juce::Timer
{
public:
    MeterComponent();
    ~MeterComponent() override;

    /** Returns the current value, 0 (no ducking) to 1 (full ducking). */
    std::function<float()> valueSource;

    /** Only the background's RGB is used; its alpha is replaced when drawing. The peak line is
        drawn in the heavy colour.
    */
    void setColours (juce::Colour background, juce::Colour low, juce::Colour high);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    float getDisplayLevel() const noexcept { return displayLevel; }
    float getPeakLevel() const noexcept { return peakLevel; }

    /** The glow's alpha for a shown level; 0 means no glow is drawn. */
    static float glowAlpha (float displayLevel) noexcept;

    /** Ticks a peak is held before it starts to fall (about one second). */
    static constexpr int peakHoldLength = 30;

private:
    juce::Colour mix (float proportion) const;

    float displayLevel = 0.0f;
    float peakLevel = 0.0f;
    int peakHoldTicks = 0;
    juce::Colour backgroundColour{0xFF2A2A2Au};
    juce::Colour lowColour{0xFF00CC66u};
    juce::Colour highColour{0xFFFF6600u};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};

} // namespace Sunderix
