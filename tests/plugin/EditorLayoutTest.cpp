/*
 * Tests the pure layout function and the background painters. computeEditorLayout turns a window
 * size into a scale, a scale box entry and one rectangle per child. The tests check those
 * rectangles exactly at three sizes, for the scale chosen from the width and for sizes that are
 * too small or oddly shaped. paintEditorBackground and paintOverlayMessage are rendered into a
 * cleared software image, and single pixels are compared with colours composited by over(). The
 * checks cover the header band, the overlay's fade and where the version text lands.
 */
#include "plugin/EditorLayout.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace Sunderix;

namespace
{
using Rect = juce::Rectangle<int>;

// Holds one row per window size: the scale expected there and the exact bounds of every child.
struct LayoutCase
{
    int width, height;
    float scale;
    Rect title, spectralButton, scaleBox, lookaheadKnob, lookaheadLabel, outputKnob, outputLabel;
    Rect analyser, envelope, panel, sidechainNode, meter;
};

// The rows are half, full and one and a half times the 780 x 740 design size. The outer rows are
// the full row scaled and rounded, so for example the analyser's 732 width becomes 366 and 1098.
const LayoutCase layoutCases[] = {
    {780, 740, 1.0f, {24, 6, 100, 52}, {136, 18, 75, 28}, {571, 20, 45, 24}, {632, 6, 38, 38}, {616, 44, 70, 14}, {702, 6, 38, 38}, {686, 44, 70, 14}, {24, 74, 732, 325}, {24, 409, 732, 130}, {24, 559, 732, 141}, {24, 719, 14, 14}, {728, 718, 28, 16}},
    {390, 370, 0.5f, {12, 3, 50, 26}, {68, 9, 37, 14}, {270, 10, 38, 12}, {316, 3, 19, 19}, {308, 22, 35, 7}, {351, 3, 19, 19}, {343, 22, 35, 7}, {12, 37, 366, 163}, {12, 205, 366, 65}, {12, 280, 366, 70}, {12, 359, 7, 7}, {364, 359, 14, 8}},
    {1170, 1110, 1.5f, {36, 9, 150, 78}, {204, 27, 112, 42}, {857, 30, 67, 36}, {948, 9, 57, 57}, {924, 66, 105, 21}, {1053, 9, 57, 57}, {1029, 66, 105, 21}, {36, 111, 1098, 488}, {36, 614, 1098, 195}, {36, 839, 1098, 211}, {36, 1078, 21, 21}, {1092, 1077, 42, 24}},
};
} // namespace

TEST (EditorLayout, PlacesEveryChildAsDesignedAtHalfFullAndOneAndAHalfSize)
{
    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto layout = computeEditorLayout (c.width, c.height);

        EXPECT_FLOAT_EQ (layout.scale, c.scale);
        EXPECT_EQ (layout.title, c.title);
        EXPECT_EQ (layout.spectralButton, c.spectralButton);
        EXPECT_EQ (layout.scaleBox, c.scaleBox);
        EXPECT_EQ (layout.lookaheadKnob, c.lookaheadKnob);
        EXPECT_EQ (layout.lookaheadLabel, c.lookaheadLabel);
        EXPECT_EQ (layout.outputKnob, c.outputKnob);
        EXPECT_EQ (layout.outputLabel, c.outputLabel);
        EXPECT_EQ (layout.analyser, c.analyser);
        EXPECT_EQ (layout.envelope, c.envelope);
        EXPECT_EQ (layout.panel, c.panel);
        EXPECT_EQ (layout.sidechainNode, c.sidechainNode);
        EXPECT_EQ (layout.meter, c.meter);
    }
}

TEST (EditorLayout, TheWidthChoosesTheScaleAndTheScaleBoxEntry)
{
    struct Case
    {
        int width;
        float scale;
        int choiceId;
    };

    // The scale is width / 780 limited to 0.5 to 1.5, for example 1171 gives 1.5 and 389 gives
    // 0.5. The entry is 1 from scale 0.9 up, 2 from 0.65 up and 3 below that: 702 (0.9) gives 1,
    // 700 (0.897) gives 2, 507 (0.65) gives 2 and 506 gives 3.
    for (const auto& c : {Case{780, 1.0f, 1}, Case{700, 700.0f / 780.0f, 2}, Case{702, 0.9f, 1}, Case{507, 0.65f, 2}, Case{506, 506.0f / 780.0f, 3}, Case{585, 0.75f, 2}, Case{2000, 1.5f, 1}, Case{1171, 1.5f, 1}, Case{389, 0.5f, 3}, Case{100, 0.5f, 3}})
    {
        // The height keeps the 740 / 780 ratio, so only the width varies between cases.
        const auto layout = computeEditorLayout (c.width, (int) std::lround (c.width * 740.0 / 780.0));
        EXPECT_FLOAT_EQ (layout.scale, c.scale) << "width " << c.width;
        EXPECT_EQ (layout.scaleChoiceId, c.choiceId) << "width " << c.width;
    }
}

TEST (EditorLayout, DegenerateSizesGiveNoNegativeBounds)
{
    // The sizes are zero, too short, too narrow, and very wide but flat. Every rectangle must
    // still have a width and height of at least 0.
    for (const auto& size : {juce::Point<int> (0, 0), juce::Point<int> (390, 10), juce::Point<int> (10, 370), juce::Point<int> (3000, 40)})
    {
        const auto layout = computeEditorLayout (size.x, size.y);

        for (const auto& r : {layout.title, layout.spectralButton, layout.scaleBox, layout.lookaheadKnob, layout.lookaheadLabel, layout.outputKnob, layout.outputLabel, layout.analyser, layout.envelope, layout.panel, layout.sidechainNode, layout.meter})
        {
            EXPECT_GE (r.getWidth(), 0) << size.toString();
            EXPECT_GE (r.getHeight(), 0) << size.toString();
        }
    }
}

namespace
{
juce::Image paintBackground (int width, int height, float scale, const juce::String& message, int ticks)
{
    // A cleared ARGB software image reads back exactly what was painted. With 0 ticks no message
    // box shows, according to the fade test below.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    paintEditorBackground (g, width, height, scale);
    paintOverlayMessage (g, width, height, scale, message, ticks);
    return image;
}
} // namespace

TEST (EditorPainting, BackgroundHeaderBandAndItsHairlines)
{
    const auto image = paintBackground (780, 740, 1.0f, {}, 0);

    // Two pixels in the body, above and below the middle, must be the bare background colour with
    // no tolerance.
    EXPECT_TRUE (SunderixTest::coloursMatch (SunderixTest::pixelAt (image, 390, 300), 0xFF0A0A0Cu, 0));
    EXPECT_TRUE (SunderixTest::coloursMatch (SunderixTest::pixelAt (image, 390, 600), 0xFF0A0A0Cu, 0));

    // The header's sheen runs from the surface at the top towards the raised surface at its foot.
    const auto top = SunderixTest::pixelAt (image, 300, 2);
    const auto foot = SunderixTest::pixelAt (image, 300, 62);
    // over() lays a translucent colour on an opaque one. The tolerances of 2 and 3 absorb rounding
    // in the gradient.
    EXPECT_TRUE (SunderixTest::coloursMatch (top, SunderixTest::over (0xFF1A1C20u, 0x1A1A1C20u), 2));
    EXPECT_TRUE (SunderixTest::coloursMatch (foot, SunderixTest::over (0xFF1A1C20u, 0x66252830u), 3));

    // These are the thin lines at the header's top edge (y 0) and just below its foot (y 64 and
    // 65).
    EXPECT_TRUE (SunderixTest::coloursMatch (SunderixTest::pixelAt (image, 300, 0), SunderixTest::over (top, 0x0FF0F2F4u), 3));
    EXPECT_TRUE (SunderixTest::coloursMatch (SunderixTest::pixelAt (image, 300, 64), SunderixTest::over (0xFF0A0A0Cu, 0x99000000u), 2));
    EXPECT_TRUE (SunderixTest::coloursMatch (SunderixTest::pixelAt (image, 300, 65), SunderixTest::over (0xFF0A0A0Cu, 0x1A252830u), 2));
}

TEST (EditorPainting, TheMessageBoxHoldsThenFadesOverItsLastThirtyTicks)
{
    struct Case
    {
        int ticks;
        float strength;
    };

    // The strength is 1 from 30 ticks up, then falls linearly over the last 30 ticks: 15 ticks
    // give 0.5 and 0 ticks give nothing.
    for (const auto& c : {Case{90, 1.0f}, Case{30, 1.0f}, Case{15, 0.5f}, Case{0, 0.0f}})
    {
        for (const auto scale : {0.5f, 1.0f})
        {
            const auto width = (int) (780.0f * scale);
            const auto height = (int) (740.0f * scale);
            const auto image = paintBackground (width, height, scale, "PUMP MODE ACTIVATED", c.ticks);

            // Inside the box, clear of its text, its outline and its rounded corners.
            const auto x = juce::roundToInt ((float) width * 0.5f - 140.0f * scale);
            const auto y = juce::roundToInt ((float) height * 0.5f - 22.0f * scale);
            // The box fill's alpha is 0.85 times the strength. At 15 ticks that is round(0.425 *
            // 255) = 108.
            const auto alpha = (juce::uint32) juce::roundToInt (c.strength * 0.85f * 255.0f);
            const auto expected = c.ticks > 0 ? SunderixTest::over (0xFF0A0A0Cu, alpha << 24) : 0xFF0A0A0Cu;

            EXPECT_TRUE (SunderixTest::coloursMatch (SunderixTest::pixelAt (image, x, y), expected, 2))
                << c.ticks << " ticks at scale " << scale;
        }
    }
}

TEST (EditorPainting, TheVersionTextSitsInAFourteenPixelBoxLeftOfTheMeterAtEveryScale)
{
    EXPECT_EQ (versionText(), "Sunderix v1.0.0");

    for (const auto scale : {0.5f, 0.75f, 1.0f, 1.5f})
    {
        const auto width = (int) (780.0f * scale);
        const auto height = (int) (740.0f * scale);
        // The box is 14 pixels high at every scale, and its top is 16 * scale above the window's
        // bottom edge.
        const auto box = versionTextBounds (width, height, scale);
        EXPECT_EQ (box.getHeight(), 14) << scale;
        EXPECT_EQ (box.getY(), (int) ((float) height - 16.0f * scale)) << scale;
        const auto layout = computeEditorLayout (width, height);
        EXPECT_LE (box.getRight(), layout.meter.getX()) << scale << ": the meter covers the text";
        // The text's right edge must lie at the meter's left edge or at most 10 * scale pixels
        // before it.
        EXPECT_GE (box.getRight(), layout.meter.getX() - (int) (10.0f * scale)) << scale << ": the text ends beside the meter";
        EXPECT_FALSE (box.intersects (layout.sidechainNode)) << scale;

        // Some of the text's grey reaches the pixels of its box, and nothing outside the box.
        const auto image = paintBackground (width, height, scale, {}, 0);
        auto inked = 0;

        // At scale 0.5 the box's top is at 362 in a 370-high image, so its 14 rows would run past
        // the image's bottom edge without the jmin.
        for (int y = box.getY(); y < juce::jmin (height, box.getBottom()); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                if (SunderixTest::pixelAt (image, x, y) != 0xFF0A0A0Cu)
                    ++inked;

        // More than 10 inked pixels inside the box, plus an untouched pixel 3 pixels to its left,
        // show the text is drawn in its box and not outside it.
        EXPECT_GT (inked, 10) << scale;
        EXPECT_EQ (SunderixTest::pixelAt (image, box.getX() - 3, box.getCentreY()), 0xFF0A0A0Cu) << scale;
    }
}
