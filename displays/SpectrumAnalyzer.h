#pragma once

#include "controls/ParameterReferences.h"
#include "displays/AnalyzerSpectra.h"
#include "displays/StaticLayers.h"
#include "engine/SpectrumExchange.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace Sunderix
{
/** The wide display of the output spectrum (rising from the bottom) and the sidechain spectrum
    (hanging from the top) on one logarithmic frequency axis, with the sidechain filters' controls:
    corner buttons that toggle them, slope boxes, response curves dragged sideways to move a corner,
    and a text field for typing a corner frequency. Bottom right it reads out the ducking depth.

    It polls the published exchange every 16 ms and writes only the filter parameters.
*/
class SpectrumAnalyzer : public juce::Component,
                         public juce::SettableTooltipClient,
                         private juce::Timer
{
public:
    SpectrumAnalyzer();
    ~SpectrumAnalyzer() override;

    /** The parameters the filter controls read and write; null detaches them. */
    void setParameterState (const ParameterReferences* newParameters);
    void setExchange (const SpectrumExchange* newExchange) noexcept { exchange = newExchange; }
    /** Selects the input whose parameters and sidechain are shown; only input 0 exists. */
    void setInputIndex (int newIndex);

    /** Opens the text field over a filter's frequency label, filled with its corner frequency. */
    void showFrequencyEditor (bool highPass);
    /** Applies and closes the text field if it is open: "2.5k", "800"; anything not above 0 is ignored. */
    void commitFrequencyEditor();

    /** The clock the corner buttons' press-and-release rule reads, in milliseconds. */
    std::function<juce::uint32()> millisecondClock = []
    { return juce::Time::getMillisecondCounter(); };

    /** One poll of the exchange, as the timer does it. */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The cached filter state the display draws and hit-tests with, refreshed by each tick with data. */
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

    enum class DragMode
    {
        none,
        highPass,
        lowPass
    };

    /** On by default: the background is painted once per size and pasted under each repaint. */
    void setCachesStaticLayers (bool shouldCache) { staticLayers.setEnabled (shouldCache); }

    const AnalyzerSpectra& getSpectra() const noexcept { return spectra; }
    const FilterState& getFilterState() const noexcept { return filters; }
    float getDuckingDisplay() const noexcept { return duckingDisplay; }
    DragMode getDragMode() const noexcept { return dragMode; }
    juce::Rectangle<int> getHighPassLabel() const noexcept { return hpLabel; }
    juce::Rectangle<int> getLowPassLabel() const noexcept { return lpLabel; }
    juce::Rectangle<int> getHighPassButton() const noexcept { return hpButton; }
    juce::Rectangle<int> getLowPassButton() const noexcept { return lpButton; }
    juce::ComboBox& getHighPassSlopeBox() noexcept { return hpSlopeBox; }
    juce::ComboBox& getLowPassSlopeBox() noexcept { return lpSlopeBox; }
    /** The frequency text field, or null before its first use. */
    juce::TextEditor* getFrequencyEditor() const noexcept { return frequencyEditor.get(); }
    bool isEditingHighPass() const noexcept { return editingHighPass; }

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
    void writeParameter (ParameterKey key, float plainValue);
    void setFilterFrequency (bool highPass, float frequency);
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
    void paintFilterCurve (juce::Graphics& g, bool highPass, float frequency, float width, float height);
    void paintFilterButton (juce::Graphics& g, juce::Rectangle<int> bounds, bool highPass, bool enabled) const;

    bool overHighPassCorner (int x) const noexcept;
    bool overLowPassCorner (int x) const noexcept;
    DragMode dragModeForPress (const juce::MouseEvent& e);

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

    juce::Rectangle<int> hpButton{4, 4, 24, 24}, lpButton, hpLabel, lpLabel;
    int topStripHeight = 40;

    juce::ComboBox hpSlopeBox, lpSlopeBox;
    std::unique_ptr<juce::ComboBoxParameterAttachment> hpSlopeAttachment, lpSlopeAttachment;
    std::unique_ptr<juce::TextEditor> frequencyEditor;
    bool editingHighPass = true;

    bool hpButtonPressed = false, lpButtonPressed = false;
    juce::uint32 buttonPressTime = 0;
    DragMode dragMode = DragMode::none;

    // Drawing storage kept between repaints so that a repaint does not allocate.
    std::vector<Column> columns;
    float columnsSampleRate = 0.0f;
    juce::Path fillPath, strokePath, strokeOutline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};

/** Whether a corner-button press released at releasedAt (ms) is a click: shorter than 300 ms.
    Unsigned subtraction keeps the rule right across the millisecond counter's wrap.
*/
inline bool isButtonClick (juce::uint32 pressedAt, juce::uint32 releasedAt) noexcept
{
    return releasedAt - pressedAt < 300u;
}

/** The readout's ducking in dB for a smoothed depth (1 - gain): 0 while next to nothing is ducked. */
inline float duckingReadoutDb (float depth) noexcept
{
    return depth > 0.001f ? -20.0f * std::log10 (1.0f - depth + 1.0e-4f) : 0.0f;
}

/** A typed frequency in Hz: "2.5k" is 2500, "800" is 800; 0 for text that does not start with a number. */
float parseFrequencyText (const juce::String& text);

} // namespace Sunderix
