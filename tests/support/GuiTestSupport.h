#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace SunderixTest
{
/** Paints a component and its children into an ARGB image with the software renderer, as a
    Linux host's window does. scale > 1 paints at a higher pixel density (the component's own
    coordinates are unchanged).
*/
juce::Image renderComponent (juce::Component& component, float scale = 1.0f);

/** Like renderComponent, but over an opaque background, as the window paints its children. */
juce::Image renderOver (juce::Component& component, juce::Colour background, float scale = 1.0f);

/** The pixel in area that differs most from background (the fullest-covered glyph pixel of a
    text, for instance), in 0xAARRGGBB.
*/
juce::uint32 strongestInk (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 background);

/** The pixel at (x, y) of an image, in 0xAARRGGBB. */
juce::uint32 pixelAt (const juce::Image& image, int x, int y);

/** A mouse event for a component as JUCE's own mouse handling would deliver it, with the
    position in the component's local coordinates.
*/
juce::MouseEvent mouseEvent (juce::Component& component,
                             juce::Point<float> position,
                             juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                             int numberOfClicks = 1,
                             juce::Time eventTime = juce::Time::getCurrentTime(),
                             juce::Point<float> mouseDownPosition = {},
                             bool wasDragged = false);

/** Press and release at one point with the left button (or the given modifiers). */
void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

/** Press at from, drag through steps to to, release at to. */
void drag (juce::Component& component, juce::Point<float> from, juce::Point<float> to, int steps = 4, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

/** Channel-wise comparison of two 0xAARRGGBB colours within a tolerance per channel. */
::testing::AssertionResult coloursMatch (juce::uint32 actual, juce::uint32 expected, int tolerance = 2);

/** The colour a fill of `colour` leaves on an opaque `under`, as the software renderer blends it. */
juce::uint32 over (juce::uint32 under, juce::uint32 colour);

/** Records the areas a component asks to have repainted while it lives, through the hook JUCE
    calls on every repaint of a visible component (its cached image), in the component's
    coordinates. It shows the component and removes the hook again when it goes; render the
    component only after it has gone.
*/
class RepaintRecorder
{
public:
    explicit RepaintRecorder (juce::Component& componentToWatch);
    ~RepaintRecorder();

    const juce::RectangleList<int>& getAreas() const noexcept { return areas; }
    void clear() { areas.clear(); }

private:
    juce::Component& component;
    juce::RectangleList<int> areas;

    JUCE_DECLARE_NON_COPYABLE (RepaintRecorder)
};

/** Repaints only the given areas of a picture already painted by renderOver (with the same
    background and scale), the way a window's peer does: each area is grown to whole device
    pixels, filled with the background, and the component painted under that clip.
*/
void repaintAreas (juce::Image& image, juce::Component& component, const juce::RectangleList<int>& areas, juce::Colour background, float scale = 1.0f);

/** The number of pixels in which two images of the same size differ. */
int differingPixels (const juce::Image& a, const juce::Image& b);

} // namespace SunderixTest
