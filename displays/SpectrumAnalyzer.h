#pragma once

#include "controls/ParameterReferences.h"
#include "displays/AnalyzerSpectra.h"
#include "displays/FilterGestures.h"
#include "displays/FilterOverlay.h"
#include "displays/StaticLayers.h"
#include "engine/SpectrumExchange.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

namespace Sunderix
{
/** The wide display of the output spectrum (rising from the bottom) and the sidechain spectrum
    (hanging from the top) on one logarithmic frequency axis. Bottom right it reads out the ducking
    depth. Over it all lies its FilterOverlay, which draws the sidechain filters and holds their
    slope boxes; the pointer's presses and drags go to its FilterGestures.

    It polls the published exchange every 16 ms, reading the filter parameters on each tick once
    a prepared rate has reached the exchange; only its gestures and the overlay's boxes write
    parameters.
*/
class SpectrumAnalyzer : public juce::Component,
                         public juce::SettableTooltipClient,
                         private juce::Timer
{
public:
    SpectrumAnalyzer();
    ~SpectrumAnalyzer() override;

    /** The parameters the display reads and its filter controls (the overlay's slope boxes, the
        gestures) write; null detaches them.
    */
    void setParameterState (const ParameterReferences* newParameters);
    void setExchange (const SpectrumExchange* newExchange) noexcept { exchange = newExchange; }
    /** Selects the input whose parameters and sidechain are shown; only input 0 exists. */
    void setInputIndex (int newIndex);

    /** One poll of the exchange, as the timer does it. */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // The pointer's events, handed to the filter gestures.
    void mouseMove (const juce::MouseEvent& e) override { gestures.mouseMove (e); }
    void mouseDown (const juce::MouseEvent& e) override { gestures.mouseDown (e); }
    void mouseDrag (const juce::MouseEvent& e) override { gestures.mouseDrag (e); }
    void mouseUp (const juce::MouseEvent& e) override { gestures.mouseUp (e); }

    /** On by default: the background is painted once per size and pasted under each repaint. */
    void setCachesStaticLayers (bool shouldCache) { staticLayers.setEnabled (shouldCache); }

    const AnalyzerSpectra& getSpectra() const noexcept { return spectra; }
    /** The filter state the display draws, refreshed by each tick with data. */
    const FilterState& getFilterState() const noexcept { return filters; }
    float getDuckingDisplay() const noexcept { return duckingDisplay; }
    FilterOverlay& getFilterOverlay() noexcept { return overlay; }
    FilterGestures& getFilterGestures() noexcept { return gestures; }

private:
    /** Frequency and axis position of one pixel column, rebuilt only when the width or rate changes. */
    struct Column
    {
        float frequency = 0.0f;
        float position = 0.0f; // band position (0..255) above 300 Hz, bin position (0..31) below
        bool lowBins = false;
    };

    void attachParameters();
    /** The shown input's parameters: input 0's, the only ones there are, or none. */
    const ParameterReferences* shownParameters() const noexcept { return inputIndex == 0 ? parameters : nullptr; }
    /** A shown parameter's plain value, 0 without one. */
    float valueOf (ParameterKey key) const noexcept;
    void refreshFilterState() noexcept;
    void prepareColumns (int numColumns);
    float filterWeight (float frequency) const noexcept;

    /** Everything a paint shows that a timer tick can change; a tick that changes none of it
        repaints nothing, and one that changes only the readout or the fullscale bar repaints
        only their area.
    */
    struct Picture
    {
        int spectraVersion = -1;
        FilterState filters;
        BandMode bandMode = BandMode::spectral;
        bool inputOn = false;
        float barDepth = 0.0f; // the fullscale bar's depth as the last tick read it, which paint draws
        juce::String readoutText;
        bool readoutAccented = false;
    };

    /** The height of each pixel column of the two spectra, as paint draws them; a curve that is
        not drawn is empty.
    */
    struct Curves
    {
        std::vector<float> sidechain, output;
        int width = -1, height = -1;
    };

    Picture currentPicture() const;
    void repaintChangesFrom (const Picture& before, const Picture& after);
    void addMovedCurveRows (juce::RectangleList<int>& areas);
    bool isSidechainCurveShown (BandMode bandMode, bool inputOn) const noexcept;
    void computeCurves (Curves& curves, bool sidechainShown);
    juce::Rectangle<float> readoutBox (float width, float height) const noexcept;
    juce::String readoutText() const;
    bool isReadoutAccented() const noexcept;
    juce::Rectangle<int> barArea (float depth) const noexcept;

    void paintSidechainBar (juce::Graphics& g, float depth, float width, float height) const;
    void paintCurve (juce::Graphics& g, const std::vector<float>& heights, float width, float baseline, juce::Colour fill, juce::Colour stroke);
    void paintReadout (juce::Graphics& g, float width, float height) const;

    const SpectrumExchange* exchange = nullptr;
    const ParameterReferences* parameters = nullptr;
    int inputIndex = 0;

    AnalyzerSpectra spectra;
    float duckingDisplay = 0.0f;
    FilterState filters;
    Picture shownPicture;
    mutable float readoutDepth = 0.0f;
    mutable juce::String readout;
    Curves shownCurves, tickCurves, paintedCurves;
    std::vector<int> rowSpans; // scratch: where the rows a tick repaints start and end
    StaticLayers staticLayers;

    FilterOverlay overlay{filters};
    FilterGestures gestures{overlay, *this, *this};

    // Drawing storage kept between repaints so that a repaint does not allocate.
    std::vector<Column> columns;
    float columnsSampleRate = 0.0f;
    juce::Path fillPath, strokePath, strokeOutline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};

/** The readout's ducking in dB for a smoothed depth (1 - gain): 0 while next to nothing is ducked. */
inline float duckingReadoutDb (float depth) noexcept
{
    return depth > 0.001f ? -20.0f * std::log10 (1.0f - depth + 1.0e-4f) : 0.0f;
}

} // namespace Sunderix
