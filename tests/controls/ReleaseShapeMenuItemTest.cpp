/*
 * Checks the release-shape popup row: its fixed layout inside a 140 × 28 row, the normalised curve
 * drawn for each shape, and the background tint for the current and the highlighted row. Layout
 * and curve are static functions, so they are tested without painting; colours are checked on
 * rendered pixels.
 */
#include "controls/ReleaseShapeMenuItem.h"
#include "support/GuiTestSupport.h"

using namespace SunderixTest;
using Sunderix::ReleaseShape;
using Sunderix::ReleaseShapeMenuItem;

TEST (ReleaseShapeMenuItem, IdealRowHasA28By20GraphAndTextFrom42)
{
    ReleaseShapeMenuItem row (ReleaseShape::linear, "Linear", false);
    int w = 0, h = 0;
    row.getIdealSize (w, h);

    EXPECT_EQ (w, 140);
    EXPECT_EQ (h, 28);
    // The graph box is inset 4 pixels and is 28 wide; its height of 20 is 28 − 2 × 4.
    EXPECT_EQ (ReleaseShapeMenuItem::graphBoxFor (140.0f, 28.0f), juce::Rectangle<float> (4.0f, 4.0f, 28.0f, 20.0f));
    // The text starts at 42, 10 pixels past the graph's right edge at 32, and stops 6 short of the
    // right edge: 42 + 92 = 134.
    EXPECT_EQ (ReleaseShapeMenuItem::textAreaFor (140.0f, 28.0f), juce::Rectangle<float> (42.0f, 0.0f, 92.0f, 28.0f));

    // Too narrow for anything but an empty box.
    EXPECT_EQ (ReleaseShapeMenuItem::graphBoxFor (6.0f, 28.0f).getWidth(), 0.0f);
    // With a width of 6 the areas collapse to zero width instead of going negative.
    EXPECT_EQ (ReleaseShapeMenuItem::textAreaFor (6.0f, 28.0f).getWidth(), 0.0f);
}

TEST (ReleaseShapeMenuItem, EveryCurveRunsFromFullyDuckedToFullLevel)
{
    for (const auto shape : {ReleaseShape::linear, ReleaseShape::exponential, ReleaseShape::logarithmic, ReleaseShape::sCurve, ReleaseShape::holdRelease, ReleaseShape::punch})
    {
        // Each shape is pinned to 0 at t = 0 and to 1 at t = 1.
        EXPECT_NEAR (ReleaseShapeMenuItem::curve (shape, 0.0f), 0.0f, 1.0e-6f) << "shape " << (int) shape;
        EXPECT_NEAR (ReleaseShapeMenuItem::curve (shape, 1.0f), 1.0f, 1.0e-6f) << "shape " << (int) shape;

        // Over 21 samples the curve never falls, so each icon rises from bottom-left to top-right.
        for (int i = 1; i <= 20; ++i)
            EXPECT_GE (ReleaseShapeMenuItem::curve (shape, (float) i / 20.0f), ReleaseShapeMenuItem::curve (shape, (float) (i - 1) / 20.0f));
    }

    // Hold+Release stays flat through t = 0.3; S-Curve passes the middle at the middle.
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ (ReleaseShapeMenuItem::curve (ReleaseShape::holdRelease, (float) i / 20.0f), 0.0f) << "point " << i;
    // Past t = 0.3 the hold ends and the curve starts to rise.
    EXPECT_GT (ReleaseShapeMenuItem::curve (ReleaseShape::holdRelease, 0.35f), 0.0f);
    EXPECT_NEAR (ReleaseShapeMenuItem::curve (ReleaseShape::sCurve, 0.5f), 0.5f, 1.0e-6f);
    // This matches (1 − e^(−5t)) / (1 − e^(−5)) at t = 0.2, about 0.636.
    EXPECT_NEAR (ReleaseShapeMenuItem::curve (ReleaseShape::exponential, 0.2f), (1.0f - std::exp (-1.0f)) / (1.0f - std::exp (-5.0f)), 1.0e-6f);
    // A value no shape has (a damaged session) draws the linear icon.
    EXPECT_EQ (ReleaseShapeMenuItem::curve (static_cast<ReleaseShape> (9), 0.4f), 0.4f);
}

TEST (ReleaseShapeMenuItem, CurrentRowStaysCyanWhileOtherRowsShowTheGreyHover)
{
    const auto popup = 0xFF1A1A1Au;
    // Builds a fresh row for each state, so no hover state carries over from an earlier call.
    const auto rowPixel = [&] (bool current, bool highlighted)
    {
        ReleaseShapeMenuItem row (ReleaseShape::logarithmic, "Logarithmic", current);
        row.setSize (140, 28);
        row.setHighlighted (highlighted);
        // Right of the text, outside the graph: only the row background is there.
        return pixelAt (renderOver (row, juce::Colour (popup)), 136, 14);
    };

    // The current row keeps its cyan tint at alpha 0x26, whether highlighted or not.
    EXPECT_TRUE (coloursMatch (rowPixel (true, false), over (popup, 0x2600D4FF)));
    EXPECT_TRUE (coloursMatch (rowPixel (true, true), over (popup, 0x2600D4FF)));
    // Only a row that is not current shows the grey hover fill; a plain row leaves the popup
    // colour untouched.
    EXPECT_TRUE (coloursMatch (rowPixel (false, true), over (popup, 0x4C252830)));
    EXPECT_EQ (rowPixel (false, false), popup);
}

TEST (ReleaseShapeMenuItem, GraphStartsBottomLeftAndEndsTopRight)
{
    ReleaseShapeMenuItem row (ReleaseShape::linear, "Linear", true);
    row.setSize (140, 28);
    const auto image = renderOver (row, juce::Colour (0xFF1A1A1Au));
    // The expected fill stacks, in order, the current-row tint and the graph box's own translucent
    // fill over the popup.
    const auto box = over (over (0xFF1A1A1Au, 0x2600D4FF), 0x26252830);

    // The linear curve is the box's diagonal: on it the accent, off it the box's own fill.
    EXPECT_TRUE (coloursMatch (pixelAt (image, 18, 13), 0xFF00D4FF, 40));
    // (28, 20) lies below the diagonal from (4, 24) to (32, 4), and (8, 7) lies above it, so both
    // show only the box.
    EXPECT_TRUE (coloursMatch (pixelAt (image, 28, 20), box));
    EXPECT_TRUE (coloursMatch (pixelAt (image, 8, 7), box));
}
