/*
 * Lets the pointer place, move, reshape and delete the nodes of one SpectralShape over the lower
 * half of the analyser. Mouse handlers find the node under the pointer with nodeAt and
 * widthHandleHit and record which node is held and whether the drag moves it or changes its q.
 * Each edit goes through the shape's own point methods and then shapeChanged, which passes the
 * input index to onShapeChanged. Clicks are taken only while active and not dimmed;
 * updateInteraction sets that and clears hover and drag state whenever either flag turns it off.
 * editedShape gives a shape only for input index 0 with shapes set, and otherwise every handler
 * returns early.
 */
#include "displays/SpectralShapeEditor.h"

#include "displays/FrequencyAxis.h"

#include <cmath>

namespace Sunderix
{
namespace
{
// Extra ducking runs from 0 to 12 dB, mapped onto the lower half of the height.
constexpr float maxGainDb = 12.0f;
constexpr float minQ = 0.1f, maxQ = 10.0f;
constexpr float nodeRadius = 15.0f;
// Larger than nodeRadius, so the wheel catches a node from a little further away than a press
// does.
constexpr float wheelRadius = 20.0f;
constexpr float widthZoneTolerance = 12.0f; // beside the node, where no node is hit
constexpr float nodeWidthTolerance = 8.0f;  // near a node that is hit
constexpr float widthDragQPerPixel = 0.02f; // 50 pixels outward widen q by 1
constexpr float wheelQPerStep = 0.5f;

float clampFrequency (float frequency) noexcept
{
    return juce::jlimit (FrequencyAxis::minFrequency, FrequencyAxis::maxFrequency, frequency);
}
float clampGain (float gainDb) noexcept
{
    return juce::jlimit (0.0f, maxGainDb, gainDb);
}
float clampQ (float q) noexcept
{
    return juce::jlimit (minQ, maxQ, q);
}
} // namespace

SpectralShapeEditor::SpectralShapeEditor()
{
    setOpaque (false);
    // Clicks pass through to the analyser until the owner activates the overlay.
    setInterceptsMouseClicks (false, false);
}

void SpectralShapeEditor::setShapeActive (bool on)
{
    // The editor's timer says so on every tick; only a change has anything to show.
    if (on == active)
        return;

    active = on;
    updateInteraction();
}

void SpectralShapeEditor::setShapeDimmed (bool shouldBeDimmed)
{
    if (shouldBeDimmed == dimmed)
        return;

    dimmed = shouldBeDimmed;
    // setAlpha fades the whole component, so the nodes and curves show at half strength together.
    setAlpha (dimmed ? 0.5f : 1.0f);
    updateInteraction();
}

void SpectralShapeEditor::updateInteraction()
{
    const auto interactive = active && !dimmed;
    // Child components never take clicks here; only the overlay itself does, and only when
    // interactive.
    setInterceptsMouseClicks (interactive, false);

    if (!interactive)
    {
        // A drag cut off by deactivation must not resume without a new press.
        hoveredNode = -1;
        hoveringWidth = false;
        activeNode = -1;
        draggingNode = false;
        draggingWidth = false;
    }

    repaint();
}

void SpectralShapeEditor::setInputIndex (int newIndex)
{
    inputIndex = newIndex;
    repaint();
}

SpectralShape* SpectralShapeEditor::editedShape() const noexcept
{
    // Any other input index yields null, which leaves every mouse handler inert and draws no nodes
    // to edit.
    return shapes != nullptr && inputIndex == 0 ? &(*shapes)[0] : nullptr;
}

void SpectralShapeEditor::shapeChanged()
{
    if (onShapeChanged)
        onShapeChanged (inputIndex);
}

//==============================================================================
float SpectralShapeEditor::gainToY (float gainDb, float height) noexcept
{
    // Height 200 puts 0 dB at y 100, 6 dB at y 150 and 12 dB at y 200; negative gains clamp onto
    // the middle line.
    return (clampGain (gainDb) / (2.0f * maxGainDb) + 0.5f) * height;
}

float SpectralShapeEditor::yToGain (float y, float height) noexcept
{
    const auto middle = height / 2.0f;

    if (y <= middle)
        return 0.0f;

    // The inverse of gainToY: at height 200, y 150 gives 50 / 100 * 12 = 6 dB.
    return clampGain ((y - middle) / (height - middle) * maxGainDb);
}

float SpectralShapeEditor::handleWidthForQ (float q) noexcept
{
    // Two decades of q, from 0.1 to 10, map linearly in log onto 150 to 20 px; q outside that
    // range stays at the end values.
    return 150.0f - 130.0f * juce::jlimit (0.0f, 1.0f, std::log10 (q / minQ) / std::log10 (100.0f));
}

juce::Point<float> SpectralShapeEditor::nodePosition (const ShapePoint& point) const noexcept
{
    return {FrequencyAxis::frequencyToX (point.frequency, (float) getWidth()), gainToY (point.gainDb, (float) getHeight())};
}

int SpectralShapeEditor::nodeAt (float x, float y, float radius) const noexcept
{
    const auto* shape = editedShape();

    if (shape == nullptr)
        return -1;

    auto best = -1;
    // Starting from radius makes the comparison strict, and keeping the first smaller distance
    // favours the earlier node on a tie.
    auto bestDistance = radius;

    for (int i = 0; i < shape->getNumPoints(); ++i)
    {
        const auto distance = nodePosition (shape->getPoint (i)).getDistanceFrom ({x, y});

        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }

    return best;
}

bool SpectralShapeEditor::widthHandleHit (float x, float y, const ShapePoint& point, float tolerance) const noexcept
{
    const auto node = nodePosition (point);
    const auto half = handleWidthForQ (point.q) / 2.0f;
    const auto dx = std::abs (x - node.x), dy = std::abs (y - node.y);

    // Within 12 px horizontally of the node and inside the tolerance vertically counts as the dot,
    // so a press there moves the node instead.
    if (dx < 12.0f && dy < tolerance)
        return false; // the node's own dot

    // The bar spans half the handle width plus the tolerance on each side: q 1 and tolerance 12
    // give node x ± 54.5 px, within 18 px vertically.
    return node.x - half - tolerance <= x && x <= node.x + half + tolerance && dy <= tolerance + 6.0f;
}

bool SpectralShapeEditor::hitTest (int, int y)
{
    // The upper half never hits, so clicks there reach the analyser even while nodes are editable;
    // height 201 gives the cutoff y 100.
    return active && !dimmed && y >= (int) ((float) getHeight() * 0.5f);
}

//==============================================================================
void SpectralShapeEditor::clearHover()
{
    if (hoveredNode < 0)
        return;

    hoveredNode = -1;
    hoveringWidth = false;
    repaint();
}

void SpectralShapeEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto* shape = editedShape();

    // An inactive editor or a missing shape leaves no hover.
    if (!active || shape == nullptr)
        return clearHover();

    const auto x = e.position.x, y = e.position.y;
    // A dot within nodeRadius wins; otherwise the first node in index order whose bar is near gets
    // the hover, marked as width.
    auto node = nodeAt (x, y, nodeRadius);
    auto overWidth = false;

    if (node < 0)
    {
        for (int i = 0; i < shape->getNumPoints() && node < 0; ++i)
            if (widthHandleHit (x, y, shape->getPoint (i), widthZoneTolerance))
                node = i;

        overWidth = node >= 0;
    }
    else
    {
        // On a dot, width hover needs the tighter tolerance as well.
        overWidth = widthHandleHit (x, y, shape->getPoint (node), nodeWidthTolerance);
    }

    // Repaint only when the hover changes, not on every move.
    if (node != hoveredNode || overWidth != hoveringWidth)
    {
        hoveredNode = node;
        hoveringWidth = overWidth;
        repaint();
    }

    updateCursorAndTooltip (x);
}

void SpectralShapeEditor::updateCursorAndTooltip (float x)
{
    const auto width = (float) getWidth();

    if (hoveredNode >= 0 && hoveringWidth)
    {
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        setTooltip ("Drag horizontally to adjust Q/bandwidth. Pull outward for wider, push inward for narrower.");
    }
    else if (hoveredNode >= 0)
    {
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        setTooltip ("Drag to move. Right-click or double-click to delete. Scroll wheel adjusts Q.");
    }
    else
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);

        // The same quarters as addNode: width 800 gives a low shelf below x 200, a high shelf
        // above x 600 and a bell between.
        if (x < width / 4.0f)
            setTooltip ("Click to add LOW SHELF (boosts ducking below this frequency). Drag to adjust. Scroll wheel adjusts slope.");
        else if (x > 3.0f * width / 4.0f)
            setTooltip ("Click to add HIGH SHELF (boosts ducking above this frequency). Drag to adjust. Scroll wheel adjusts slope.");
        else
            setTooltip ("Click to add BELL EQ (boosts ducking at this frequency). Drag to adjust. Scroll wheel adjusts Q. Right-click to delete.");
    }
}

void SpectralShapeEditor::mouseExit (const juce::MouseEvent&)
{
    clearHover();
}

void SpectralShapeEditor::beginWidthDrag (int index, float x)
{
    activeNode = index;
    draggingWidth = true;
    draggingNode = false;
    // Start q and x are kept so that mouseDrag changes q relative to where the press began;
    // callers reach this only with a shape present.
    widthDragStartQ = editedShape()->getPoint (index).q;
    widthDragStartX = x;
}

void SpectralShapeEditor::addNode (SpectralShape& shape, float x, float y)
{
    const auto width = (float) getWidth();
    const auto kind = x < width / 4.0f          ? ShapeFilterType::LowShelf
                      : x > 3.0f * width / 4.0f ? ShapeFilterType::HighShelf
                                                : ShapeFilterType::Bell;
    // A new node starts at q 1, with frequency and gain clamped into the editable range.
    const auto index = shape.addPoint (clampFrequency (FrequencyAxis::xToFrequency (x, width)),
                                       clampGain (yToGain (y, (float) getHeight())),
                                       1.0f,
                                       kind);
    shapeChanged();
    // A negative index from addPoint falls back to the last point; either way the new node is held
    // for dragging, so one press can add and place it.
    activeNode = index >= 0 ? index : shape.getNumPoints() - 1;
    draggingNode = true;
    draggingWidth = false;
}

void SpectralShapeEditor::deleteNode (SpectralShape& shape, int index)
{
    shape.removePoint (index);
    shapeChanged();
    // The held and hovered indices are cleared so no handler keeps pointing at the removed node.
    activeNode = -1;
    hoveredNode = -1;
    hoveringWidth = false;
}

void SpectralShapeEditor::mouseDown (const juce::MouseEvent& e)
{
    auto* shape = editedShape();
    const auto x = e.position.x, y = e.position.y;

    // Presses on or above the middle line are ignored, matching hitTest.
    if (!active || shape == nullptr || y <= (float) getHeight() / 2.0f)
        return;

    const auto node = nodeAt (x, y, nodeRadius);

    if (node < 0)
    {
        // Bars are checked before adding, so a press beside a node reshapes it; the first match in
        // index order wins.
        for (int i = 0; i < shape->getNumPoints(); ++i)
        {
            if (widthHandleHit (x, y, shape->getPoint (i), widthZoneTolerance))
            {
                beginWidthDrag (i, x);
                return repaint();
            }
        }

        // Only a left press adds, and only while fewer than maxShapePoints nodes exist.
        if (e.mods.isLeftButtonDown() && shape->getNumPoints() < maxShapePoints)
        {
            addNode (*shape, x, y);
            repaint();
        }

        return;
    }

    // On a dot: right button deletes, near its bar starts a width drag, and anything else moves
    // it.
    if (e.mods.isRightButtonDown())
    {
        deleteNode (*shape, node);
    }
    else if (widthHandleHit (x, y, shape->getPoint (node), nodeWidthTolerance))
    {
        beginWidthDrag (node, x);
    }
    else
    {
        activeNode = node;
        draggingNode = true;
        draggingWidth = false;
    }

    repaint();
}

void SpectralShapeEditor::mouseDrag (const juce::MouseEvent& e)
{
    auto* shape = editedShape();

    // Only a gesture begun by mouseDown continues; mouseUp and updateInteraction clear activeNode.
    if (!active || shape == nullptr || activeNode < 0 || !(draggingNode || draggingWidth))
        return;

    // The point is copied before the update, to keep q on a move and frequency and gain on a width
    // drag.
    const auto point = shape->getPoint (activeNode);
    const auto x = e.position.x;

    if (draggingNode)
    {
        // Absolute: the node follows the pointer, and a node passing a neighbour swaps places with it.
        shape->updatePoint (activeNode,
                            clampFrequency (FrequencyAxis::xToFrequency (x, (float) getWidth())),
                            clampGain (yToGain (e.position.y, (float) getHeight())),
                            point.q);
    }
    else
    {
        const auto nodeX = nodePosition (point).x;
        // Distance from the node decides, on either side: start q 2 at 20 px, pointer now at 70 px
        // gives 2 - 50 * 0.02 = 1, a wider node.
        const auto q = widthDragStartQ - (std::abs (x - nodeX) - std::abs (widthDragStartX - nodeX)) * widthDragQPerPixel;
        shape->updatePoint (activeNode, point.frequency, point.gainDb, clampQ (q));
    }

    shapeChanged();
    repaint();
}

void SpectralShapeEditor::mouseUp (const juce::MouseEvent&)
{
    // Any release ends both kinds of drag.
    draggingNode = false;
    draggingWidth = false;
    activeNode = -1;
    repaint();
}

void SpectralShapeEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* shape = editedShape();

    if (!active || shape == nullptr)
        return;

    const auto node = nodeAt (e.position.x, e.position.y, nodeRadius);

    if (node >= 0)
    {
        deleteNode (*shape, node);
        repaint();
    }
}

void SpectralShapeEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* shape = editedShape();

    if (!active || shape == nullptr)
        return;

    // Outside wheelRadius of every node the wheel does nothing here.
    const auto node = nodeAt (e.position.x, e.position.y, wheelRadius);

    if (node < 0)
        return;

    // For shelves q sets the transition width, for bells the bandwidth.
    const auto point = shape->getPoint (node);
    // q moves by half of the wheel's deltaY, clamped to 0.1 to 10.
    shape->updatePoint (node, point.frequency, point.gainDb, clampQ (point.q + wheel.deltaY * wheelQPerStep));
    shapeChanged();
    repaint();
}

} // namespace Sunderix
