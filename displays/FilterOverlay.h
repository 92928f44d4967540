#pragma once

#include "controls/ParameterReferences.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Sunderix
{
/** The sidechain filters as the analyser shows them, read from the parameters by its ticks. */
struct FilterState
{
    bool hpEnabled = false, lpEnabled = false;
    float hpFreq = 100.0f, lpFreq = 10000.0f;
    int hpSlope = 0, lpSlope = 0;

    bool operator== (const FilterState& other) const noexcept
    {
        return hpEnabled == other.hpEnabled && lpEnabled == other.lpEnabled && hpFreq == other.hpFreq
               && lpFreq == other.lpFreq && hpSlope == other.hpSlope && lpSlope == other.lpSlope;
    }
};

/** The analyser's top layer: the sidechain filters' response curves with what they remove shaded,
    their frequency labels, the corner buttons and the display's frame, with the slope boxes on
    top. It covers the whole analyser and is transparent where it draws nothing.

    It draws the filter state its analyser keeps. The pointer passes through it to the analyser,
    whose FilterGestures handle it, except over the slope boxes (JUCE's, attached to the slope
    parameters) and the gestures' text field.
*/
class FilterOverlay : public juce::Component
{
public:
    explicit FilterOverlay (const FilterState& shownFilters);
    ~FilterOverlay() override;

    /** The shown input's parameters, which the slope boxes edit; null detaches them. */
    void setParameters (const ParameterReferences* shownInput);

    const FilterState& getFilters() const noexcept { return filters; }

    juce::Rectangle<int> getHighPassButton() const noexcept { return {4, 4, 24, 24}; }
    juce::Rectangle<int> getLowPassButton() const noexcept { return {getWidth() - 28, 4, 24, 24}; }
    /** Where a filter's frequency label is drawn while the filter is on. */
    juce::Rectangle<int> getFrequencyLabel (bool highPass) const noexcept;
    juce::Rectangle<int> getHighPassLabel() const noexcept { return getFrequencyLabel (true); }
    juce::Rectangle<int> getLowPassLabel() const noexcept { return getFrequencyLabel (false); }
    /** The strip along the top where a press grabs the filter on its side. */
    static constexpr int topStripHeight = 38;

    juce::ComboBox& getHighPassSlopeBox() noexcept { return hpSlopeBox; }
    juce::ComboBox& getLowPassSlopeBox() noexcept { return lpSlopeBox; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintFilterCurve (juce::Graphics& g, bool highPass, float frequency, float width, float height);
    void paintFilterButton (juce::Graphics& g, juce::Rectangle<int> bounds, bool highPass, bool enabled) const;

    const FilterState& filters;

    juce::ComboBox hpSlopeBox, lpSlopeBox;
    std::unique_ptr<juce::ComboBoxParameterAttachment> hpSlopeAttachment, lpSlopeAttachment;

    // Drawing storage kept between repaints so that a repaint does not allocate.
    juce::Path fillPath, strokePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterOverlay)
};

} // namespace Sunderix
