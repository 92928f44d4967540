#pragma once

#include "model/SpectralShape.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace Sunderix
{
/** A transparent overlay on the spectrum analyser, with the same bounds, for placing up to six
    shelf and bell nodes of the spectral shape in the lower half of the area: click to add, drag to
    move, drag beside a node to change its width, wheel for q, right click or double click to delete.
    The upper half always belongs to the analyser underneath; while inactive the overlay draws
    nothing and lets every click through.

    It edits the editor's own copy of the shape and reports each change through onShapeChanged.
*/
class SpectralShapeEditor : public juce::Component,
                            public juce::SettableTooltipClient
{
public:
    SpectralShapeEditor();

    /** Called with the input index after every change to the nodes. */
    std::function<void (int)> onShapeChanged;

    /** The editor-owned shapes, one per input; the one edited is element inputIndex. Not owned. */
    std::array<SpectralShape, 1>* shapes = nullptr;

    /** Shows the overlay and takes clicks in the lower half exactly while on. */
    void setShapeActive (bool on);

    /** While dimmed the nodes show faintly and take no clicks (envelope mode, where the spectral
        engine they shape does not run).
    */
    void setShapeDimmed (bool dimmed);
    void setInputIndex (int newIndex);

    bool hitTest (int x, int y) override;
    bool isShapeDimmed() const noexcept { return dimmed; }
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    //==============================================================================
    /** Height of an amount of extra ducking: 0 dB on the middle line, 12 dB on the bottom edge. */
    static float gainToY (float gainDb, float height) noexcept;
    /** The amount at a height; everything above the middle line is 0 dB. */
    static float yToGain (float y, float height) noexcept;
    /** Full width of a node's width bar in pixels: 150 at q 0.1, 85 at q 1, 20 at q 10. */
    static float handleWidthForQ (float q) noexcept;

    juce::Point<float> nodePosition (const ShapePoint& point) const noexcept;
    /** The nearest node strictly closer than radius (the earlier one on a tie), or -1. */
    int nodeAt (float x, float y, float radius) const noexcept;
    /** Whether a point is on a node's width bar, its handles included, but not on the node itself. */
    void updateInteraction();
    bool widthHandleHit (float x, float y, const ShapePoint& point, float tolerance) const noexcept;

    bool isShapeActive() const noexcept { return active; }
    int getActiveNode() const noexcept { return activeNode; }
    int getHoveredNode() const noexcept { return hoveredNode; }
    bool isHoveringWidth() const noexcept { return hoveringWidth; }
    bool isDraggingNode() const noexcept { return draggingNode; }
    bool isDraggingWidth() const noexcept { return draggingWidth; }

private:
    SpectralShape* editedShape() const noexcept;
    void shapeChanged();
    void clearHover();
    void beginWidthDrag (int index, float x);
    void addNode (SpectralShape& shape, float x, float y);
    void deleteNode (SpectralShape& shape, int index);
    void updateCursorAndTooltip (float x);

    void paintContribution (juce::Graphics& g, const ShapePoint& point, bool highlighted);
    void paintNode (juce::Graphics& g, const ShapePoint& point, int index);

    int inputIndex = 0;
    bool active = true;
    bool dimmed = false;
    int activeNode = -1;
    bool draggingNode = false;
    bool draggingWidth = false;
    float widthDragStartQ = 1.0f;
    float widthDragStartX = 0.0f;
    int hoveredNode = -1;
    bool hoveringWidth = false;

    // Drawing storage kept between repaints: the curves' frequencies for the current width and one path.
    static constexpr int curvePoints = 201;
    std::array<float, curvePoints> curveFrequencies{};
    int curveWidth = -1;
    juce::Path curvePath, fillPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectralShapeEditor)
};

} // namespace Sunderix
