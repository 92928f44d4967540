/*
 * Drives a spectral shape editor over the lower half of a 732 × 325 area. Clicks add a low shelf,
 * bell or high shelf by horizontal region, up to six nodes; right-clicks or double-clicks delete;
 * presses beside a node drag its Q; the wheel adjusts Q; and hover sets cursor state and tooltip.
 * The rig prepares one shape at 48 kHz, counts every onShapeChanged report, and checks at each
 * report that the shape's per-bin weights already match its nodes. Other tests cover painting,
 * hit-testing against an analyser underneath, and inactive or missing shapes.
 */
#include "support/GuiTestSupport.h"

#include "displays/FrequencyAxis.h"
#include "displays/SpectralShapeEditor.h"
#include "displays/SpectrumAnalyzer.h"

using namespace SunderixTest;
using Sunderix::ShapeFilterType;
using Sunderix::SpectralShapeEditor;

namespace
{
constexpr float W = 732.0f, H = 325.0f;

/** An active shape editor over an empty shape at 48 kHz, counting the changes it reports and
    checking at each report that the model's weights already match its nodes.
*/
struct ShapeRig
{
    ShapeRig()
    {
        // Preparing sets the sample rate that weightsAreCurrent assumes when it converts bins to
        // frequencies.
        shapes[0].prepare (48000.0);
        editor.shapes = &shapes;
        editor.setBounds (0, 0, (int) W, (int) H);
        editor.setShapeActive (true);
        editor.onShapeChanged = [this] (int index)
        {
            ++changes;
            lastIndex = index;
            // Stays false once any report arrives before the weights are updated.
            weightsMatchNodes = weightsMatchNodes && weightsAreCurrent();
        };
    }

    bool weightsAreCurrent() const
    {
        const auto& shape = shapes[0];

        // Every seventh bin from bin 1 is enough to catch stale weights without checking them all.
        for (int bin = 1; bin < shape.getNumBins(); bin += 7)
        {
            // Bin spacing is 48000 / 2048 ≈ 23.4 Hz, so bin 1 is about 23.4 Hz.
            const auto frequency = (float) bin * 48000.0f / 2048.0f;
            // The weight is the inverse of the shape's gain: 6 dB of shape gives a weight of about
            // 0.501.
            const auto expected = std::pow (10.0f, -shape.shapeDbAt (frequency) / 20.0f);

            // A relative tolerance, so small weights are held to the same precision as large ones.
            if (std::abs (shape.getWeight (bin) - expected) > 1.0e-4f * expected)
                return false;
        }

        return true;
    }

    // Only presses, with no release, so tests can inspect the drag state that a press starts.
    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        editor.mouseDown (mouseEvent (editor, at, mods, clicks));
    }

    void release (juce::Point<float> at) { editor.mouseUp (mouseEvent (editor, at, {})); }

    void clickAt (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { click (editor, at, mods); }

    // The node's pixel position, as the editor maps it.
    juce::Point<float> position (int index) const { return editor.nodePosition (shapes[0].getPoint (index)); }
    const Sunderix::ShapePoint& node (int index) const { return shapes[0].getPoint (index); }
    int count() const { return shapes[0].getNumPoints(); }

    std::array<Sunderix::SpectralShape, 1> shapes;
    SpectralShapeEditor editor;
    int changes = 0, lastIndex = -1;
    bool weightsMatchNodes = true;
};

bool isAccent (juce::Colour c)
{
    return c.getBlue() > 0xC0 && c.getGreen() > 0xA0 && c.getRed() < 0x40 && c.getAlpha() > 0x80;
}
} // namespace

TEST (SpectralShapeEditorGeometry, AxesAndHandleWidths)
{
    // Gain runs from 0 dB at the middle line to 12 dB at the bottom, clamped there; the upper half
    // reads as 0 dB. For example, y = 0.75 H gives 12 × 0.25 / 0.5 = 6 dB.
    EXPECT_FLOAT_EQ (SpectralShapeEditor::gainToY (0.0f, H), H / 2.0f);
    EXPECT_FLOAT_EQ (SpectralShapeEditor::gainToY (12.0f, H), H);
    EXPECT_FLOAT_EQ (SpectralShapeEditor::gainToY (30.0f, H), H);
    EXPECT_FLOAT_EQ (SpectralShapeEditor::yToGain (10.0f, H), 0.0f);
    EXPECT_FLOAT_EQ (SpectralShapeEditor::yToGain (0.75f * H, H), 6.0f);
    EXPECT_FLOAT_EQ (SpectralShapeEditor::yToGain (H + 50.0f, H), 12.0f);

    // Handle width falls 65 pixels per decade of Q across these points, 150 → 85 → 20, and never
    // goes below 20.
    EXPECT_FLOAT_EQ (SpectralShapeEditor::handleWidthForQ (0.1f), 150.0f);
    EXPECT_FLOAT_EQ (SpectralShapeEditor::handleWidthForQ (1.0f), 85.0f);
    EXPECT_FLOAT_EQ (SpectralShapeEditor::handleWidthForQ (10.0f), 20.0f);
    EXPECT_FLOAT_EQ (SpectralShapeEditor::handleWidthForQ (50.0f), 20.0f);
}

TEST (SpectralShapeEditorAdd, ClicksInTheLowerHalfAddTheKindOfTheirRegion)
{
    struct Case
    {
        float x, y;
        ShapeFilterType kind;
        float gainDb;
    };

    // Left eighth → low shelf; middle → bell; right eighth → high shelf. 0.625 H gives 12 × 0.125
    // / 0.5 = 3 dB.
    for (const auto& c : {Case{W / 8.0f, 0.75f * H, ShapeFilterType::LowShelf, 6.0f},
                          Case{W / 2.0f, H, ShapeFilterType::Bell, 12.0f},
                          Case{7.0f * W / 8.0f, 0.625f * H, ShapeFilterType::HighShelf, 3.0f}})
    {
        ShapeRig rig;
        rig.clickAt ({c.x, c.y});
        ASSERT_EQ (rig.count(), 1) << c.x;
        EXPECT_EQ (rig.node (0).filterType, c.kind) << c.x;
        EXPECT_FLOAT_EQ (rig.node (0).q, 1.0f);
        EXPECT_NEAR (rig.node (0).gainDb, c.gainDb, 1.0e-4f);
        EXPECT_NEAR (rig.node (0).frequency, Sunderix::FrequencyAxis::xToFrequency (c.x, W), 0.01f);
        EXPECT_EQ (rig.changes, 1);
        EXPECT_EQ (rig.lastIndex, 0);
    }

    // The upper half and a right click on empty space add nothing.
    ShapeRig rig;
    // Exactly on the middle line still counts as the upper half.
    rig.clickAt ({W / 2.0f, H / 2.0f});
    rig.clickAt ({W / 2.0f, 0.8f * H}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (rig.count(), 0);
    EXPECT_EQ (rig.changes, 0);
}

TEST (SpectralShapeEditorAdd, ASeventhClickAddsNothing)
{
    ShapeRig rig;

    // Seven clicks spaced 100 pixels apart; the seventh is refused and reports no change.
    for (int i = 0; i < 7; ++i)
        rig.clickAt ({40.0f + 100.0f * (float) i, 0.8f * H});

    EXPECT_EQ (rig.count(), 6);
    EXPECT_EQ (rig.changes, 6);
    EXPECT_TRUE (rig.weightsMatchNodes);
}

TEST (SpectralShapeEditorDelete, RightClickAndDoubleClickRemoveTheNodeUnderThePointer)
{
    ShapeRig rig;
    rig.clickAt ({200.0f, 0.8f * H});
    rig.clickAt ({400.0f, 0.8f * H});

    // 3 pixels off the dot is still inside the hit radius. Deleting leaves the node at x = 400 and
    // clears the active node.
    rig.clickAt (rig.position (0) + juce::Point<float> (3.0f, 3.0f), juce::ModifierKeys::rightButtonModifier);
    ASSERT_EQ (rig.count(), 1);
    EXPECT_NEAR (rig.position (0).x, 400.0f, 0.5f);
    EXPECT_EQ (rig.editor.getActiveNode(), -1);

    rig.editor.mouseDoubleClick (mouseEvent (rig.editor, rig.position (0), juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (rig.count(), 0);
    // Two adds plus two deletes make four reports.
    EXPECT_EQ (rig.changes, 4);
    EXPECT_TRUE (rig.weightsMatchNodes);
}

TEST (SpectralShapeEditorWidth, APress13PixelsBesideANodeStartsAWidthDrag)
{
    ShapeRig rig;
    rig.clickAt ({W / 2.0f, 0.75f * H});
    const auto centre = rig.position (0);

    // nodeAt finds the node 13 pixels away with a radius of 15, yet a press there starts a width
    // drag and not a move.
    EXPECT_EQ (rig.editor.nodeAt (centre.x + 13.0f, centre.y, 15.0f), 0);
    rig.press (centre + juce::Point<float> (13.0f, 0.0f));
    EXPECT_TRUE (rig.editor.isDraggingWidth());
    EXPECT_FALSE (rig.editor.isDraggingNode());
    rig.release (centre);

    // 5 pixels from the centre is on the dot, so the press moves the node.
    rig.press (centre + juce::Point<float> (5.0f, 0.0f));
    EXPECT_TRUE (rig.editor.isDraggingNode()) << "on the dot itself a press moves the node";
    rig.release (centre);

    // The width zone reaches the handles plus the tolerance, and no further.
    const auto& point = rig.node (0);
    // At Q = 1 the handles sit at ±42.5, half of 85. The zone reaches 12 more pixels across and 18
    // pixels vertically.
    EXPECT_TRUE (rig.editor.widthHandleHit (centre.x + 42.5f + 12.0f, centre.y + 18.0f, point, 12.0f));
    EXPECT_FALSE (rig.editor.widthHandleHit (centre.x + 42.5f + 12.5f, centre.y, point, 12.0f));
    EXPECT_FALSE (rig.editor.widthHandleHit (centre.x - 30.0f, centre.y + 18.5f, point, 12.0f));
}

TEST (SpectralShapeEditorWidth, DraggingOutwardWidensAndInwardNarrowsWithinLimits)
{
    struct Case
    {
        float fromDx, toDx, expectedQ;
    };

    // Q falls by 0.02 for each pixel the pointer moves away from the centre, measured as distance,
    // so −30 counts as 30. For example, 40 → 20 gives 1 + 0.4 = 1.4, and 20 → 70 would give 0,
    // clamped to 0.1.
    for (const auto& c : {Case{20.0f, 70.0f, 0.1f}, Case{20.0f, 40.0f, 0.6f}, Case{40.0f, 20.0f, 1.4f}, Case{40.0f, -30.0f, 1.2f}, Case{40.0f, 0.0f, 1.8f}})
    {
        ShapeRig rig;
        rig.clickAt ({W / 2.0f, 0.75f * H});
        const auto centre = rig.position (0);
        const auto changesBefore = rig.changes;

        drag (rig.editor, centre + juce::Point<float> (c.fromDx, 0.0f), centre + juce::Point<float> (c.toDx, 0.0f), 1);
        EXPECT_NEAR (rig.node (0).q, c.expectedQ, 1.0e-4f) << c.fromDx << " -> " << c.toDx;
        EXPECT_NEAR (rig.position (0).x, centre.x, 1.0e-3f) << "a width drag leaves the node in place";
        EXPECT_EQ (rig.changes, changesBefore + 1);
        EXPECT_TRUE (rig.weightsMatchNodes);
    }
}

TEST (SpectralShapeEditorDrag, NodesFollowThePointerWithinTheLowerHalf)
{
    ShapeRig rig;
    rig.clickAt ({W / 2.0f, 0.75f * H});

    // Dragging into the upper half pins the gain at 0 dB while x still follows the pointer.
    drag (rig.editor, rig.position (0), {100.0f, 10.0f});
    EXPECT_FLOAT_EQ (rig.node (0).gainDb, 0.0f) << "cannot rise above the middle line";
    EXPECT_NEAR (rig.position (0).x, 100.0f, 0.01f);
    EXPECT_EQ (rig.node (0).filterType, ShapeFilterType::Bell) << "the kind never changes";

    // A press 2 pixels below the dot still grabs it. Past the bottom-left corner, gain clamps at
    // 12 dB and frequency at 20 Hz.
    drag (rig.editor, rig.position (0) + juce::Point<float> (0.0f, 2.0f), {-50.0f, H + 80.0f});
    EXPECT_FLOAT_EQ (rig.node (0).gainDb, 12.0f);
    EXPECT_FLOAT_EQ (rig.node (0).frequency, 20.0f);
    EXPECT_TRUE (rig.weightsMatchNodes);

    // A drag without a press does nothing.
    const auto changes = rig.changes;
    // A drag without a press has no node to move.
    rig.editor.mouseDrag (mouseEvent (rig.editor, {600.0f, 300.0f}));
    EXPECT_EQ (rig.changes, changes);
}

TEST (SpectralShapeEditorWheel, TheWheelAdjustsQNearANode)
{
    ShapeRig rig;
    rig.clickAt ({W / 2.0f, 0.75f * H});
    const auto centre = rig.position (0);
    juce::MouseWheelDetails wheel{};

    wheel.deltaY = 0.5f;
    // 19 pixels below is still in reach. +0.5 of wheel raises Q from 1 to 1.25.
    rig.editor.mouseWheelMove (mouseEvent (rig.editor, centre + juce::Point<float> (0.0f, 19.0f), {}), wheel);
    EXPECT_FLOAT_EQ (rig.node (0).q, 1.25f);

    wheel.deltaY = -10.0f;
    // A large negative delta clamps Q at its 0.1 minimum.
    rig.editor.mouseWheelMove (mouseEvent (rig.editor, centre, {}), wheel);
    EXPECT_FLOAT_EQ (rig.node (0).q, 0.1f);

    rig.editor.mouseWheelMove (mouseEvent (rig.editor, centre + juce::Point<float> (0.0f, 21.0f), {}), wheel);
    // At 21 pixels the wheel is out of reach; the three reports are the add and the two wheel
    // moves.
    EXPECT_EQ (rig.changes, 3) << "out of reach, nothing changes";
    EXPECT_TRUE (rig.weightsMatchNodes);
}

TEST (SpectralShapeEditorHover, StatesCursorsAndTooltipsFollowThePointer)
{
    ShapeRig rig;
    rig.clickAt ({W / 2.0f, 0.75f * H});
    const auto centre = rig.position (0);

    auto moveTo = [&rig] (juce::Point<float> at)
    { rig.editor.mouseMove (mouseEvent (rig.editor, at, {})); };

    moveTo (centre);
    EXPECT_EQ (rig.editor.getHoveredNode(), 0);
    EXPECT_FALSE (rig.editor.isHoveringWidth());
    EXPECT_EQ (rig.editor.getTooltip(), "Drag to move. Right-click or double-click to delete. Scroll wheel adjusts Q.");

    // 35 pixels right is past the dot but inside the handle zone, so the node stays hovered in
    // width mode.
    moveTo (centre + juce::Point<float> (35.0f, 0.0f));
    EXPECT_EQ (rig.editor.getHoveredNode(), 0);
    EXPECT_TRUE (rig.editor.isHoveringWidth());
    EXPECT_TRUE (rig.editor.getTooltip().startsWith ("Drag horizontally to adjust Q/bandwidth."));

    // Away from nodes, the tooltip names the kind that a click at that x would add.
    moveTo ({20.0f, 0.8f * H});
    EXPECT_EQ (rig.editor.getHoveredNode(), -1);
    EXPECT_TRUE (rig.editor.getTooltip().startsWith ("Click to add LOW SHELF"));
    moveTo ({W - 20.0f, 0.8f * H});
    EXPECT_TRUE (rig.editor.getTooltip().startsWith ("Click to add HIGH SHELF"));
    moveTo ({300.0f, 0.8f * H});
    EXPECT_TRUE (rig.editor.getTooltip().startsWith ("Click to add BELL EQ"));

    moveTo (centre);
    // Leaving the component clears the hover state.
    rig.editor.mouseExit (mouseEvent (rig.editor, centre, {}));
    EXPECT_EQ (rig.editor.getHoveredNode(), -1);
}

TEST (SpectralShapeEditorPaint, AHighlightedNodeShowsHandles42AndAHalfPixelsAway)
{
    ShapeRig rig;
    rig.clickAt ({W / 2.0f, 0.75f * H});
    const auto centre = rig.position (0);
    const auto y = (int) centre.y;

    const auto plain = renderComponent (rig.editor);
    // Without hover, no accent ink is drawn where the handle would be.
    EXPECT_FALSE (isAccent (plain.getPixelAt ((int) (centre.x + 42.5f), y)));

    rig.editor.mouseMove (mouseEvent (rig.editor, centre, {}));
    const auto hovered = renderComponent (rig.editor);

    for (const auto dx : {-42.5f, 42.5f})
    {
        EXPECT_TRUE (isAccent (hovered.getPixelAt ((int) std::floor (centre.x + dx), y))) << dx;
        // Ink appears at ±42.5 but not at 1.25 times that distance, so the handles are drawn where
        // the Q = 1 width puts them.
        EXPECT_FALSE (isAccent (hovered.getPixelAt ((int) std::floor (centre.x + dx * 1.25f), y))) << dx;
    }

    // The contribution curve dips to the node's depth under it and the 0 dB guide runs across.
    EXPECT_NE (plain.getPixelAt ((int) centre.x, (int) (0.7f * H)).getAlpha(), 0);
    EXPECT_NE (plain.getPixelAt (5, (int) (H / 2.0f)).getAlpha(), 0);
    // At the far left, the row at 0.6 H is transparent: the contribution curve has returned to the
    // 0 dB line there.
    EXPECT_EQ (plain.getPixelAt (5, (int) (0.6f * H)).getAlpha(), 0);
}

TEST (SpectralShapeEditorActive, InactiveItDrawsNothingAndClicksReachTheAnalyser)
{
    juce::Component area;
    area.setBounds (0, 0, (int) W, (int) H);
    area.setVisible (true);
    Sunderix::SpectrumAnalyzer analyzer;
    ShapeRig rig;
    area.addAndMakeVisible (analyzer);
    area.addAndMakeVisible (rig.editor);
    analyzer.setBounds (area.getLocalBounds());
    rig.clickAt ({W / 2.0f, 0.75f * H});

    const juce::Point<int> lower{300, 250}, upper{300, 100};
    // While active, the editor hit-tests only the lower half; the upper half falls through to the
    // analyser.
    EXPECT_EQ (area.getComponentAt (lower), &rig.editor);
    EXPECT_EQ (area.getComponentAt (upper), &analyzer) << "the upper half always belongs to the analyser";

    rig.editor.setShapeActive (false);
    // Inactive, the editor takes no hits, so the analyser gets the lower half as well.
    EXPECT_EQ (area.getComponentAt (lower), &analyzer);

    const auto image = renderComponent (rig.editor);
    auto drawn = 0;

    // Sampling every third pixel is enough to show that nothing at all is painted.
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            drawn += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;

    EXPECT_EQ (drawn, 0);

    // clickAt calls the handlers directly, bypassing hit-testing; they must refuse the click
    // themselves.
    rig.clickAt ({100.0f, 0.8f * H});
    EXPECT_EQ (rig.count(), 1) << "inactive, the handlers ignore clicks";
}

TEST (SpectralShapeEditorActive, AnotherInputOrNoShapeLeavesOnlyTheGuides)
{
    ShapeRig rig;
    rig.clickAt ({W / 2.0f, 0.75f * H});
    // Only one shape exists, so input 1 has none: clicks add nothing and no curve is drawn.
    rig.editor.setInputIndex (1);

    rig.clickAt ({100.0f, 0.8f * H});
    EXPECT_EQ (rig.count(), 1);

    const auto image = renderComponent (rig.editor);
    EXPECT_EQ (image.getPixelAt ((int) (W / 2.0f), (int) (0.7f * H)).getAlpha(), 0) << "no curve";
    EXPECT_NE (image.getPixelAt (5, (int) (H / 2.0f)).getAlpha(), 0) << "the guide stays";

    rig.editor.setInputIndex (0);
    // With no shapes at all, a click is ignored and the change count stays at the first add.
    rig.editor.shapes = nullptr;
    rig.clickAt ({100.0f, 0.8f * H});
    EXPECT_EQ (rig.changes, 1);
}

TEST (SpectralShapeEditorActive, OnlyAChangeOfActivityRepaints)
{
    // The editor's timer tells the shape editor its activity on every tick.
    ShapeRig rig;
    RepaintRecorder recorder (rig.editor);

    // The rig already made it active, so setting the same state again must not repaint.
    rig.editor.setShapeActive (true);
    EXPECT_TRUE (recorder.getAreas().isEmpty());

    rig.editor.setShapeActive (false);
    // A real change repaints the whole editor; repeating it does not.
    EXPECT_EQ (recorder.getAreas().getBounds(), rig.editor.getLocalBounds());

    recorder.clear();
    rig.editor.setShapeActive (false);
    EXPECT_TRUE (recorder.getAreas().isEmpty());
}
