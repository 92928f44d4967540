#pragma once

#include "displays/StaticLayers.h"
#include "engine/SpectrumExchange.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Sunderix
{
/** The strip that scrolls the last four seconds of ducking: the gain applied to the main signal
    as a cyan line over the sidechain's level as a grey area, the newest value at the right edge.
    It only displays, polling the published exchange every 33 ms.
*/
class EnvelopeVisualizer : public juce::Component,
                           public juce::SettableTooltipClient,
                           private juce::Timer
{
public:
    static constexpr int historySize = 128;

    EnvelopeVisualizer();
    ~EnvelopeVisualizer() override;

    void setExchange (const SpectrumExchange* newExchange) noexcept { exchange = newExchange; }

    /** One poll of the exchange, as the timer does it. */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}

    /** On by default: the strip's background and frame are painted once per size and pasted
        under each repaint.
    */
    void setCachesStaticLayers (bool shouldCache) { staticLayers.setEnabled (shouldCache); }

    const std::array<float, historySize>& getGainHistory() const noexcept { return gainHistory; }
    const std::array<float, historySize>& getLevelHistory() const noexcept { return levelHistory; }
    float getSmoothedGain() const noexcept { return smoothedGain; }

    /** Height of a gain in a strip of the given height: unity at 10 % from the top, silence at 95 %. */
    static float gainToY (float gain, float height) noexcept { return (1.0f - gain) * 0.85f * height + 0.1f * height; }

private:
    const SpectrumExchange* exchange = nullptr;
    std::array<float, historySize> gainHistory;
    std::array<float, historySize> levelHistory{};
    float smoothedGain = 1.0f;
    float smoothedLevel = 0.0f;
    juce::Path levelPath, gainPath, strokeOutline;
    StaticLayers staticLayers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeVisualizer)
};

} // namespace Sunderix
