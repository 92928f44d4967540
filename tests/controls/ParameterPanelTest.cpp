/*
 * Exercises the parameter panel against a real processor's parameter tree: where the five knobs
 * sit, which caption and knob edit which parameter, the mute switch, tempo sync on the RELEASE
 * knob, division names and the release-shape menu. The fixture prepares the processor, sizes the
 * panel and paints it once, so clicks on caption and value areas land where the knobs drew them.
 * Host-side writes go through setValueNotifyingHost; the mute switch and the sync mode are then
 * checked after an explicit panel.timerCallback(). Tempo reaches the panel only through a
 * processed block, whose play head the fixture sets before rendering.
 */
#include "controls/ParameterPanel.h"
#include "controls/ReleaseShapeMenuItem.h"
#include "model/ParameterTable.h"
#include "support/GuiTestSupport.h"
#include "support/ProcessorHarness.h"

#include <iterator>
#include <utility>

using namespace SunderixTest;
using Sunderix::ParameterPanel;
using Key = Sunderix::ParameterKey;

namespace
{
// A real processor with the panel on its parameter tree, as the editor builds it.
struct PanelFixture
{
    PanelFixture()
    {
        // 512-sample blocks match the single 512-sample block that processBlockWithTempo renders.
        harness.prepare (48000.0, 512);
        panel.setSize (600, 130);
        renderComponent (panel); // the knobs learn their caption and value areas when painted
    }

    /** Runs one block with a play head that reports bpm, or no tempo at all. */
    void processBlockWithTempo (std::optional<double> bpm)
    {
        // The panel's tempo predicate reads isHostTempoValid, so a tempo only counts once a block
        // has been processed with this play head.
        harness.playHead.setTempo (bpm);
        // Silent input is enough, because these tests only use the tempo state the block leaves
        // behind.
        harness.renderMono (constant (512, 0.0f), constant (512, 0.0f), {512});
    }

    // parameter() is the host-facing side, with values normalised to 0..1, while raw() reads plain
    // units. For example, releaseShape reads raw 5 when its normalised value is 1.
    juce::RangedAudioParameter& parameter (Key key) { return harness.processor.getParameterReferences().parameter (key); }
    float raw (Key key) { return harness.processor.getParameterReferences().get (key); }

    /** Drags a knob's dial upwards by the given number of pixels. */
    static void turn (Sunderix::SunderixKnob& knob, float pixels)
    {
        // Positive pixels drag upwards and raise the value; a negative count, as in
        // KnobsEditTheirInputParameters, turns the knob down.
        const auto centre = knob.getLocalBounds().toFloat().getCentre();
        drag (knob, centre, centre + juce::Point<float> (0.0f, -pixels));
    }

    // These are filled in when the knob paints, which is why the fixture renders the panel in its
    // constructor.
    static juce::Point<float> captionOf (Sunderix::SunderixKnob& knob) { return knob.labelBounds.getCentre(); }
    static juce::Point<float> valueOf (Sunderix::SunderixKnob& knob) { return knob.valueBounds.getCentre(); }

    ProcessorHarness harness;
    // harness is declared before panel, so it is constructed first; the panel takes references
    // into a processor that already exists.
    ParameterPanel panel{harness.processor.getParameterReferences(), [this]
                         { return harness.processor.isHostTempoValid(); }};
};
} // namespace

TEST (ParameterPanel, PlacesFiveEqualKnobsCentredInTheirColumns)
{
    // Looks up a key's square by the column index that columnOf gives, so the checks do not depend
    // on the order of the vector.
    const auto square = [] (int width, int height, Key key)
    { return ParameterPanel::knobBoundsFor (width, height)[(size_t) ParameterPanel::columnOf (key)]; };

    // Checked first, so that indexing the vector by columnOf further down stays in range.
    ASSERT_EQ (ParameterPanel::knobBoundsFor (600, 130).size(), 5u) << "a new column moves the others: pin the new squares here";
    // The y of 16 centres a 98-pixel square in 130 pixels: (130 − 98) / 2.
    EXPECT_EQ (square (600, 130, Key::duckAmount), juce::Rectangle<int> (26, 16, 98, 98));
    EXPECT_EQ (square (600, 130, Key::attackTime).getX(), 138);
    EXPECT_EQ (square (600, 130, Key::holdTime).getX(), 250);
    EXPECT_EQ (square (600, 130, Key::releaseTime).getX(), 362);
    EXPECT_EQ (square (600, 130, Key::muteLength), juce::Rectangle<int> (475, 16, 98, 98));

    // The knobs are capped at 110 pixels, and a panel too small for them leaves them empty.
    EXPECT_EQ (square (1200, 300, Key::duckAmount).getWidth(), 110);
    EXPECT_TRUE (square (30, 10, Key::muteLength).isEmpty());

    PanelFixture f;
    // The laid-out knobs must match the static layout function, so tests can compute positions
    // without a live panel.
    EXPECT_EQ (f.panel.releaseKnob.getBounds(), square (600, 130, Key::releaseTime));
    EXPECT_EQ (f.panel.holdKnob.getBounds(), square (600, 130, Key::holdTime));
}

TEST (ParameterPanel, EachCaptionEditsItsOwnParameter)
{
    // Left to right, as the user reads them.
    const std::pair<const char*, Key> strip[] = {{"AMOUNT", Key::duckAmount}, {"ATTACK", Key::attackTime}, {"HOLD", Key::holdTime}, {"RELEASE", Key::releaseTime}, {"MUTE", Key::muteLength}};
    const auto& columns = ParameterPanel::columns();
    ASSERT_EQ (columns.size(), std::size (strip));

    PanelFixture f;

    for (size_t i = 0; i < columns.size(); ++i)
    {
        EXPECT_STREQ (columns[i].caption, strip[i].first);
        EXPECT_EQ (columns[i].key, strip[i].second) << strip[i].first;
        // The panel's child index equals the column index, so the knobs are added in left-to-right
        // order.
        EXPECT_EQ (f.panel.knobFor (strip[i].second), f.panel.getChildComponent ((int) i)) << strip[i].first << " is the knob in its place";
    }

    EXPECT_EQ (&f.panel.amountKnob, f.panel.knobFor (Key::duckAmount));
    EXPECT_EQ (&f.panel.releaseKnob, f.panel.knobFor (Key::releaseTime));
    EXPECT_EQ (&f.panel.muteKnob, f.panel.knobFor (Key::muteLength));
    EXPECT_EQ (ParameterPanel::columnOf (Key::releaseShape), -1) << "the shape is the RELEASE caption's menu, not a knob";
    EXPECT_EQ (f.panel.knobFor (Key::releaseShape), nullptr);
}

TEST (ParameterPanel, KnobsEditTheirInputParameters)
{
    PanelFixture f;

    // Every knob but MUTE's, which turns only while its switch is on (below).
    for (const auto& column : ParameterPanel::columns())
    {
        if (column.key == Key::muteLength)
            continue;

        const auto id = Sunderix::parameterID (column.key);
        auto& knob = *f.panel.knobFor (column.key);
        // The knob works in plain units: a normalised write of 0.5 must show up as the raw value
        // in the knob.
        f.parameter (column.key).setValueNotifyingHost (0.5f);
        EXPECT_NEAR (knob.getValue(), f.raw (column.key), 1.0e-3) << id << " follows the host";

        PanelFixture::turn (knob, -30.0f);
        // The comparison uses the plain value of 0.5, that is, the state before the turn.
        EXPECT_LT (f.raw (column.key), f.parameter (column.key).convertFrom0to1 (0.5f)) << id << " follows the knob";
    }

    EXPECT_TRUE (f.panel.amountKnob.getTextFromValue (50.0).endsWith ("%"));
    EXPECT_TRUE (f.panel.holdKnob.getTextFromValue (5.0).endsWith (" ms"));
}

TEST (ParameterPanel, MuteSwitchWritesItsStateAndGatesTheLengthKnob)
{
    PanelFixture f;
    // The first turn below relies on the switch starting off.
    ASSERT_EQ (f.raw (Key::muteEnabled), 0.0f);
    const auto length = f.raw (Key::muteLength);

    // While the switch is off, a drag leaves the length exactly as it was.
    PanelFixture::turn (f.panel.muteKnob, 40.0f);
    EXPECT_EQ (f.raw (Key::muteLength), length) << "a switched-off mute length does not turn";

    // A click on the caption, not on the dial, toggles the mute switch.
    click (f.panel.muteKnob, PanelFixture::captionOf (f.panel.muteKnob));
    EXPECT_EQ (f.raw (Key::muteEnabled), 1.0f);
    PanelFixture::turn (f.panel.muteKnob, 40.0f);
    EXPECT_GT (f.raw (Key::muteLength), length);

    click (f.panel.muteKnob, PanelFixture::captionOf (f.panel.muteKnob));
    EXPECT_EQ (f.raw (Key::muteEnabled), 0.0f);
}

TEST (ParameterPanel, MuteSwitchFollowsHostAutomationWithinOneTick)
{
    PanelFixture f;
    const auto knobImage = [&]
    { return renderOver (f.panel.muteKnob, juce::Colour (0xFF1A1C20u)); };
    const auto off = knobImage();

    f.parameter (Key::muteEnabled).setValueNotifyingHost (1.0f);
    // Host automation of the switch reaches the knob only on the panel's tick.
    f.panel.timerCallback();
    EXPECT_TRUE (f.panel.muteKnob.isActive());
    // The dark disc over the dial is gone.
    const auto centre = f.panel.muteKnob.getLocalBounds().getCentre();
    // The 0.03 margin separates the bare dial from the one covered by the dark disc of the off
    // state.
    EXPECT_GT (juce::Colour (pixelAt (knobImage(), centre.x, centre.y)).getBrightness(),
               juce::Colour (pixelAt (off, centre.x, centre.y)).getBrightness() + 0.03f);

    // A caption click after automation writes the switch's new state, not a stale one.
    click (f.panel.muteKnob, PanelFixture::captionOf (f.panel.muteKnob));
    // The click wrote 0 because the tick had already taken in the automated 1 as the switch's
    // state.
    EXPECT_EQ (f.raw (Key::muteEnabled), 0.0f);

    // On and then off, each followed by a tick, checks that the tick follows changes in both
    // directions.
    f.parameter (Key::muteEnabled).setValueNotifyingHost (1.0f);
    f.panel.timerCallback();
    f.parameter (Key::muteEnabled).setValueNotifyingHost (0.0f);
    f.panel.timerCallback();
    EXPECT_FALSE (f.panel.muteKnob.isActive());
}

TEST (ParameterPanel, ReleaseValueClickTogglesSyncOnlyWithAHostTempo)
{
    PanelFixture f;
    const auto releaseMs = f.raw (Key::releaseTime);

    // With no tempo, a click on the value area changes nothing: sync stays off, the time is
    // unchanged and no text replaces the milliseconds.
    f.processBlockWithTempo (std::nullopt);
    click (f.panel.releaseKnob, PanelFixture::valueOf (f.panel.releaseKnob));
    EXPECT_EQ (f.raw (Key::releaseSyncEnabled), 0.0f);
    EXPECT_EQ (f.raw (Key::releaseTime), releaseMs);
    EXPECT_TRUE (f.panel.releaseKnob.valueTextOverride.isEmpty());

    // At 120 bpm the same click turns sync on, and the knob shows the default division, index 7,
    // named "1/8".
    f.processBlockWithTempo (120.0);
    click (f.panel.releaseKnob, PanelFixture::valueOf (f.panel.releaseKnob));
    EXPECT_EQ (f.raw (Key::releaseSyncEnabled), 1.0f);
    EXPECT_EQ (f.panel.releaseKnob.valueTextOverride, "1/8");

    // Turning sync off restores the millisecond display, and the stored release time was never
    // touched.
    click (f.panel.releaseKnob, PanelFixture::valueOf (f.panel.releaseKnob));
    EXPECT_EQ (f.raw (Key::releaseSyncEnabled), 0.0f);
    EXPECT_TRUE (f.panel.releaseKnob.valueTextOverride.isEmpty());
    EXPECT_EQ (f.raw (Key::releaseTime), releaseMs);
}

TEST (ParameterPanel, SyncedReleaseKnobPicksADivisionAndFallsBackWhenTheTempoGoes)
{
    PanelFixture f;
    auto& knob = f.panel.releaseKnob;
    // Sync is switched on before any tempo exists; the knob enters division mode only once a block
    // with a tempo and a tick have both happened.
    f.parameter (Key::releaseSyncEnabled).setValueNotifyingHost (1.0f);
    const auto releaseMs = f.raw (Key::releaseTime);

    f.processBlockWithTempo (120.0);
    f.panel.timerCallback();

    // In division mode the knob becomes a 12-step selector from 0 to 11. Value 7 shows "1/8" and
    // the sync indicator is on.
    EXPECT_EQ (knob.valueTextOverride, "1/8");
    EXPECT_TRUE (knob.syncIndicator);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 11.0);
    EXPECT_EQ (knob.getInterval(), 1.0);
    EXPECT_EQ (knob.getValue(), 7.0);

    // The twelve divisions are spread evenly along the sweep, whatever skew time mode used.
    for (const auto d : {0, 3, 7, 11})
        EXPECT_NEAR (knob.valueToProportionOfLength ((double) d), (double) d / 11.0, 1.0e-9) << d;

    // The note glyph right of the value text is cyan.
    const auto image = renderOver (knob, juce::Colour (0xFF1A1C20u));
    // A 12 × 12 box starting 20 pixels right of the value text's centre and 6 above it, where the
    // note glyph is drawn.
    const auto glyph = juce::Rectangle<int> ((int) knob.valueBounds.getCentreX() + 20, (int) knob.valueBounds.getCentreY() - 6, 12, 12);
    const auto ink = juce::Colour (strongestInk (image, glyph, 0xFF1A1C20u));
    EXPECT_GT (ink.getBlue(), 150);
    EXPECT_LT (ink.getRed(), 60);

    // Turning up 100 pixels steps past index 7; the override text always follows the stored
    // division.
    PanelFixture::turn (knob, 100.0f);
    const auto division = (int) f.raw (Key::releaseSyncDivision);
    EXPECT_GT (division, 7);
    EXPECT_EQ (knob.valueTextOverride, ParameterPanel::divisionName (division));
    EXPECT_EQ (f.raw (Key::releaseTime), releaseMs) << "the release time is neither shown nor changed";

    // Host automation of the division shows on the next tick.
    f.parameter (Key::releaseSyncDivision).setValueNotifyingHost (f.parameter (Key::releaseSyncDivision).convertTo0to1 (0.0f));
    // A host write of normalised 0, that is index 0, shows as "1/32T" after one tick.
    f.panel.timerCallback();
    EXPECT_EQ (knob.valueTextOverride, "1/32T");

    // When the tempo goes, the knob returns to its 10 to 2000 ms range and to the stored release
    // time.
    f.processBlockWithTempo (std::nullopt);
    f.panel.timerCallback();

    EXPECT_TRUE (knob.valueTextOverride.isEmpty());
    EXPECT_FALSE (knob.syncIndicator);
    EXPECT_EQ (knob.getMinimum(), 10.0);
    EXPECT_EQ (knob.getMaximum(), 2000.0);
    EXPECT_NEAR (knob.getValue(), releaseMs, 0.5);

    // From the next tick on, 100 ms sits at the centre of the sweep.
    f.panel.timerCallback();
    // 100 ms sitting at proportion 0.5 is the time-mode skew, which returns only on this second
    // tick.
    EXPECT_NEAR (knob.proportionOfLengthToValue (0.5), 100.0, 0.5);

    // In time mode a turn moves the release time; the division keeps the 0 last written by the
    // host.
    PanelFixture::turn (knob, 30.0f);
    EXPECT_GT (f.raw (Key::releaseTime), releaseMs);
    EXPECT_EQ ((int) f.raw (Key::releaseSyncDivision), 0);
}

TEST (ParameterPanel, DivisionNamesFallBackToAnEighth)
{
    // Indices outside 0..11, such as 12 and −1, get the same name as index 7.
    const std::vector<std::pair<int, const char*>> cases{{0, "1/32T"}, {3, "1/32D"}, {7, "1/8"}, {10, "1/4"}, {11, "1/4D"}, {12, "1/8"}, {-1, "1/8"}};

    for (const auto& [index, name] : cases)
        EXPECT_EQ (ParameterPanel::divisionName (index), name) << "index " << index;
}

TEST (ParameterPanel, ReleaseShapeMenuMarksTheCurrentShapeAndWritesTheChoice)
{
    PanelFixture f;
    // Raw 3 is the shape listed as "S-Curve", so that row alone is expected to be marked current.
    f.parameter (Key::releaseShape).setValueNotifyingHost (f.parameter (Key::releaseShape).convertTo0to1 (3.0f));

    auto menu = f.panel.createReleaseShapeMenu();
    std::vector<int> ids;
    std::vector<juce::String> currentRows;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        ids.push_back (item.itemID);
        auto* row = dynamic_cast<Sunderix::ReleaseShapeMenuItem*> (item.customComponent.get());
        ASSERT_NE (row, nullptr);
        // Each item ID is the shape plus one, which leaves ID 0 free for a dismissed menu.
        EXPECT_EQ ((int) row->shape, item.itemID - 1);

        if (row->isCurrentShape)
            currentRows.push_back (row->shapeName);
    }

    EXPECT_EQ (ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ (currentRows, std::vector<juce::String>{"S-Curve"});

    // A popup menu returns 0 when it is dismissed without a choice.
    f.panel.applyReleaseShapeResult (0);
    EXPECT_EQ (f.raw (Key::releaseShape), 3.0f) << "a dismissed menu changes nothing";

    // Result 6 is shape 5, the last of six choices, so its normalised value is 1.
    f.panel.applyReleaseShapeResult (6);
    EXPECT_EQ (f.parameter (Key::releaseShape).getValue(), 1.0f);
    EXPECT_EQ (f.raw (Key::releaseShape), 5.0f);

    // Result 1 is shape 0, at normalised 0.
    f.panel.applyReleaseShapeResult (1);
    EXPECT_EQ (f.parameter (Key::releaseShape).getValue(), 0.0f);
}

TEST (ParameterPanel, AnInputWithoutParametersIsIgnored)
{
    PanelFixture f;
    // The processor has parameters for only one input, so index 1 is refused and the index stays
    // 0.
    f.panel.setInputIndex (1);
    EXPECT_EQ (f.panel.getInputIndex(), 0);

    // The knobs stay bound to input 0: a normalised 0.25 on AMOUNT shows as 25.
    f.parameter (Key::duckAmount).setValueNotifyingHost (0.25f);
    EXPECT_NEAR (f.panel.amountKnob.getValue(), 25.0, 1.0e-3);
}
