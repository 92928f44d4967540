/*
 * Tests SunderixKnob's layout numbers, the arc and switched-off painting, how clicks and drags are
 * routed between the caption, value and dial, and the value-text override. Each test checks
 * rendered pixels against colours composed over the panel colour, or checks the knob's value and
 * callbacks after simulated mouse input.
 */
#include "controls/SunderixKnob.h"
#include "support/GuiTestSupport.h"

using namespace SunderixTest;
using Sunderix::SunderixKnob;

namespace
{
// Opaque background colour. Expected pixels are built by compositing translucent colours over it
// with over().
const juce::uint32 panel = 0xFF1A1C20u;

// A 110-pixel knob over the panel's colour, painted once so that its hit areas exist.
struct KnobFixture
{
    explicit KnobFixture (const juce::String& caption = "AMOUNT")
        : knob (caption)
    {
        // The 0 to 100 range with a 0.1 step lets a drag change the value in small steps.
        knob.setRange (0.0, 100.0, 0.1);
        knob.setBounds (0, 0, 110, 110);
        render();
    }

    juce::Image render() { return renderOver (knob, juce::Colour (panel)); }

    SunderixKnob knob;
};

// Test points on the 110-pixel knob. The caption point is inside the 20-pixel label strip, the
// dial point is the layout centre, and the value point is inside the value strip, which runs from
// y 92 to 110.
const juce::Point<float> caption{55.0f, 10.0f}, dial{55.0f, 56.0f}, value{55.0f, 101.0f};
} // namespace

TEST (SunderixKnob, LaysOutCaptionDialAndValueForItsSize)
{
    // For 110 by 110, the label takes the top 20 pixels and the value takes the bottom 18 from y
    // 92. The centre y of 56 is the middle of the 20 to 92 gap between them.
    const auto layout = SunderixKnob::layoutFor (110.0f, 110.0f);
    EXPECT_EQ (layout.labelBounds, juce::Rectangle<float> (0.0f, 0.0f, 110.0f, 20.0f));
    EXPECT_EQ (layout.valueBounds, juce::Rectangle<float> (0.0f, 92.0f, 110.0f, 18.0f));
    EXPECT_EQ (layout.centre, juce::Point<float> (55.0f, 56.0f));
    EXPECT_FLOAT_EQ (layout.bodyRadius, 22.4f);
    EXPECT_FLOAT_EQ (layout.trackRadius, 26.4f);

    // Too short for a value strip or a body; the caption keeps its place.
    const auto flat = SunderixKnob::layoutFor (60.0f, 20.0f);
    EXPECT_EQ (flat.labelBounds.getHeight(), 20.0f);
    EXPECT_EQ (flat.valueBounds.getHeight(), 0.0f);
    EXPECT_EQ (flat.bodyRadius, 0.0f);

    EXPECT_FLOAT_EQ (SunderixKnob::menuArrowX ("MUTE", {0.0f, 0.0f, 100.0f, 20.0f}), 66.0f);
}

TEST (SunderixKnob, ValueArcShowsTheValueAlongTheSweep)
{
    KnobFixture f;
    // 12 o'clock on the track (radius 26.4 around (55, 56)) lies inside the arc past half way.
    const auto track = over (panel, 0x401A1C20);
    // The track is the panel colour at alpha 0x40. The arc adds two cyan layers on top of the
    // track. The tolerance of 3 allows for anti-aliasing.
    const auto arc = over (over (track, 0x4000D4FF), 0xD900D4FF);

    f.knob.setValue (0.0);
    EXPECT_TRUE (coloursMatch (pixelAt (f.render(), 55, 29), track, 3));

    // (55, 29) is 27 pixels above the centre, near the 26.4 track radius, so it changes from track
    // to arc once the value passes halfway.
    f.knob.setValue (100.0);
    EXPECT_TRUE (coloursMatch (pixelAt (f.render(), 55, 29), arc, 3));
    // The end of the sweep, down-right at 2.75 pi.
    EXPECT_TRUE (coloursMatch (pixelAt (f.render(), 55 + 18, 56 + 18), arc, 3));
}

TEST (SunderixKnob, SwitchedOffKnobIsCoveredByADarkDiscAndDimmedText)
{
    KnobFixture f ("MUTE");
    f.knob.toggleable = true;
    f.knob.toggledOn = true;
    f.knob.setValue (100.0);
    const auto on = f.render();

    f.knob.toggledOn = false;
    const auto off = f.render();

    // Switched off, each sampled point on the dial, track and arc equals its switched-on colour
    // under a 0xB2 alpha dark layer.
    for (const auto& p : {juce::Point<int> (55, 56), juce::Point<int> (55, 29), juce::Point<int> (40, 70)})
        EXPECT_TRUE (coloursMatch (pixelAt (off, p.x, p.y), over (pixelAt (on, p.x, p.y), 0xB20A0A0C))) << p.toString();

    // Caption: cyan while on, light grey while off; value text fades to 0x55F0F2F4.
    const juce::Rectangle<int> captionArea (30, 2, 50, 16), valueArea (20, 93, 70, 16);
    const auto onInk = juce::Colour (strongestInk (on, captionArea, panel));
    const auto offInk = juce::Colour (strongestInk (off, captionArea, panel));
    EXPECT_LT (onInk.getRed(), 60);
    EXPECT_GT (onInk.getBlue(), 180);
    EXPECT_GT (offInk.getRed(), 150);
    EXPECT_LT (juce::Colour (strongestInk (off, valueArea, panel)).getRed(), 120);
    EXPECT_GT (juce::Colour (strongestInk (on, valueArea, panel)).getRed(), 150);
}

TEST (SunderixKnob, CaptionClickOnASwitchTogglesItAndNeverOpensTheMenu)
{
    KnobFixture f ("MUTE");
    f.knob.toggleable = true;
    f.knob.labelClickable = true;
    std::vector<bool> toggles;
    int labelClicks = 0;
    f.knob.onToggle = [&] (bool on)
    { toggles.push_back (on); };
    f.knob.onLabelClick = [&]
    { ++labelClicks; };

    // Two caption clicks toggle on and then off. onLabelClick never runs, even though
    // labelClickable is set.
    click (f.knob, caption);
    click (f.knob, caption);

    EXPECT_EQ (toggles, (std::vector<bool>{true, false}));
    EXPECT_EQ (labelClicks, 0);
}

TEST (SunderixKnob, CaptionAndValueClicksReachTheOwnerWithoutTurningTheKnob)
{
    KnobFixture f ("RELEASE");
    f.knob.setValue (40.0);
    f.knob.labelClickable = f.knob.valueClickable = true;
    int labelClicks = 0, valueClicks = 0;
    f.knob.onLabelClick = [&]
    { ++labelClicks; };
    f.knob.onValueClick = [&]
    { ++valueClicks; };

    // A drag that starts on the caption or the value counts as one click for each, and the value
    // stays at 40.
    drag (f.knob, caption, caption + juce::Point<float> (0.0f, -60.0f));
    drag (f.knob, value, value + juce::Point<float> (0.0f, -60.0f));

    EXPECT_EQ (labelClicks, 1);
    EXPECT_EQ (valueClicks, 1);
    EXPECT_EQ (f.knob.getValue(), 40.0);

    // Without a handler the caption is just part of the knob.
    f.knob.labelClickable = false;
    // With labelClickable off, the same upward drag from the caption raises the value.
    drag (f.knob, caption, caption + juce::Point<float> (0.0f, -60.0f));
    EXPECT_GT (f.knob.getValue(), 40.0);
}

TEST (SunderixKnob, DragTurnsAnActiveKnobAndNothingTurnsASwitchedOffOne)
{
    KnobFixture f ("MUTE");
    f.knob.toggleable = true;
    f.knob.toggledOn = true;
    f.knob.setValue (50.0);

    // An upward drag on an active switch raises the value.
    drag (f.knob, dial, dial + juce::Point<float> (0.0f, -40.0f));
    const auto turned = f.knob.getValue();
    EXPECT_GT (turned, 50.0);

    // The knob was on, so this caption click switches it off.
    click (f.knob, caption);
    ASSERT_FALSE (f.knob.toggledOn);
    // Both drags, downward and upward, are ignored, so the value stays where the first drag left
    // it.
    drag (f.knob, dial, dial + juce::Point<float> (0.0f, 40.0f));
    drag (f.knob, dial, dial + juce::Point<float> (0.0f, -40.0f));
    EXPECT_EQ (f.knob.getValue(), turned);
}

TEST (SunderixKnob, ValueTextOverrideReplacesTheValueUntilCleared)
{
    KnobFixture f;
    f.knob.setTextValueSuffix ("%");
    const juce::Rectangle<int> valueArea (0, 92, 110, 18);

    f.knob.setValue (25.0);
    // Only the value strip is compared, copied out of each render.
    const auto plain = f.render().getClippedImage (valueArea).createCopy();

    f.knob.valueTextOverride = "1/8";
    const auto overridden = f.render().getClippedImage (valueArea).createCopy();
    f.knob.setValue (75.0);
    const auto overriddenAfterChange = f.render().getClippedImage (valueArea).createCopy();

    f.knob.valueTextOverride.clear();
    f.knob.setValue (25.0);
    const auto cleared = f.render().getClippedImage (valueArea).createCopy();

    // Exact per-pixel equality. It assumes both images have the same size, which the shared clip
    // area guarantees.
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    EXPECT_FALSE (same (plain, overridden));
    // While the override is set, a value change from 25 to 75 leaves the strip unchanged.
    EXPECT_TRUE (same (overridden, overriddenAfterChange));
    // Clearing the override at the same value brings back the plain text pixel for pixel.
    EXPECT_TRUE (same (plain, cleared));
}
