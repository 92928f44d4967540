#include "controls/MeterComponent.h"

namespace Sunderix
{
MeterComponent::MeterComponent()
{
    startTimer (33);
}

MeterComponent::~MeterComponent()
{
    stopTimer();
}

void MeterComponent::setColours (juce::Colour background, juce::Colour low, juce::Colour high)
{
    backgroundColour = background;
    lowColour = low;
    highColour = high;
}

float MeterComponent::glowAlpha (float level) noexcept
{
    return level > 0.05f ? juce::jmin (0.25f, 0.4f * level) : 0.0f;
}

juce::Colour MeterComponent::mix (float proportion) const
{
    return lowColour.interpolatedWith (highColour, juce::jlimit (0.0f, 1.0f, proportion));
}

void MeterComponent::timerCallback()
{
    if (!valueSource)
        return;

    const auto v = valueSource();
    const auto shownLevel = displayLevel, shownPeak = peakLevel;

    // Instant rise, then a fall of 15 % of the distance per tick.
    displayLevel = v > displayLevel ? v : 0.85f * displayLevel + 0.15f * v;

    if (v >= peakLevel)
    {
        peakLevel = v;
        peakHoldTicks = peakHoldLength;
    }
    else if (peakHoldTicks > 0)
    {
        --peakHoldTicks;
    }
    else
    {
        peakLevel *= 0.95f;
    }

    // The picture is the level and, above 1 %, the peak line; a tick that moves neither (a
    // meter at rest, or a peak held or fading out of sight) repaints nothing.
    if (displayLevel != shownLevel || (peakLevel != shownPeak && (peakLevel > 0.01f || shownPeak > 0.01f)))
        repaint();
}

void MeterComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto d = displayLevel, p = peakLevel;

    if (const auto glow = glowAlpha (d); glow > 0.0f)
    {
        // Clipped to the meter, the glow tints the meter's own area beneath the background.
        g.setColour (mix (d).withAlpha (glow));
        g.fillRoundedRectangle (-2.0f, -2.0f, w + 4.0f, h + 4.0f, 4.0f);
    }

    g.setColour (backgroundColour.withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    if (d > 0.0f)
    {
        const auto barW = juce::jmax (w - 2.0f, 0.0f);
        const auto barH = juce::jmax (h - 2.0f, 0.0f);
        // The colour follows the square of the depth, so it lags the bar's length.
        const auto c = mix (d * d);
        g.setGradientFill (juce::ColourGradient (c, 1.0f, 1.0f, c.withAlpha ((juce::uint8) 0xB2), barW + 1.0f, 1.0f, false));
        g.fillRoundedRectangle (1.0f, 1.0f, barW, juce::jmin (barH, barH * d), 2.0f);
    }

    if (p > 0.01f)
    {
        g.setColour (highColour.withAlpha ((juce::uint8) 0xE6));
        g.fillRect (1.0f, (h - 2.0f) * p, juce::jmax (w - 2.0f, 0.0f), 2.0f);
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 3.0f, 1.0f);
}

} // namespace Sunderix
