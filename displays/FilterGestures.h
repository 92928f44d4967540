#pragma once

#include "controls/ParameterReferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Sunderix
{
class FilterOverlay;
struct FilterState;

/** What the pointer does to the sidechain filters the analyser's overlay shows: a short press on
    a corner button toggles its filter, a drag near a corner (or along the top strip) moves it, and
    a double-click there or a click on its frequency label opens a text field for typing it.

    The analyser hands it its mouse events (the overlay lets the pointer through to the analyser,
    but for its boxes and the text field). It sets the cursor and the tooltip of the analyser, and
    writes only the filter parameters of the shown input.
*/
class FilterGestures
{
public:
    /** surface is the component under the pointer, whose cursor and tooltip follow the gestures. */
    FilterGestures (FilterOverlay& overlay, juce::Component& surface, juce::SettableTooltipClient& surfaceTooltip);
    ~FilterGestures();

    /** The shown input's parameters, which the gestures write; null makes them do nothing. */
    void setParameters (const ParameterReferences* shownInput) noexcept { parameters = shownInput; }

    /** Opens the text field over a filter's frequency label, filled with its corner frequency. */
    void showFrequencyEditor (bool highPass);
    /** Applies and closes the text field if it is open: "2.5k", "800"; anything not above 0 is ignored. */
    void commitFrequencyEditor();

    /** The clock the corner buttons' press-and-release rule reads, in milliseconds. */
    std::function<juce::uint32()> millisecondClock = []
    { return juce::Time::getMillisecondCounter(); };

    enum class DragMode
    {
        none,
        highPass,
        lowPass
    };

    DragMode getDragMode() const noexcept { return dragMode; }
    /** The frequency text field, or null before its first use. */
    juce::TextEditor* getFrequencyEditor() const noexcept { return frequencyEditor.get(); }
    bool isEditingHighPass() const noexcept { return editingHighPass; }

    void mouseMove (const juce::MouseEvent& e);
    void mouseDown (const juce::MouseEvent& e);
    void mouseDrag (const juce::MouseEvent& e);
    void mouseUp (const juce::MouseEvent& e);

private:
    const FilterState& filters() const noexcept;
    void writeParameter (ParameterKey key, float plainValue);
    void setFilterFrequency (bool highPass, float frequency);
    bool overHighPassCorner (int x) const noexcept;
    bool overLowPassCorner (int x) const noexcept;
    DragMode dragModeForPress (const juce::MouseEvent& e);

    FilterOverlay& overlay;
    juce::Component& surface;
    juce::SettableTooltipClient& surfaceTooltip;
    const ParameterReferences* parameters = nullptr;

    std::unique_ptr<juce::TextEditor> frequencyEditor;
    bool editingHighPass = true;

    bool hpButtonPressed = false, lpButtonPressed = false;
    juce::uint32 buttonPressTime = 0;
    DragMode dragMode = DragMode::none;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterGestures)
};

/** Whether a corner-button press released at releasedAt (ms) is a click: shorter than 300 ms.
    Unsigned subtraction keeps the rule right across the millisecond counter's wrap.
*/
inline bool isButtonClick (juce::uint32 pressedAt, juce::uint32 releasedAt) noexcept
{
    return releasedAt - pressedAt < 300u;
}

/** A typed frequency in Hz: "2.5k" is 2500, "800" is 800; 0 for text that does not start with a number. */
float parseFrequencyText (const juce::String& text);

} // namespace Sunderix
