#include "controls/ParameterPanel.h"
#include "controls/ReleaseShapeMenuItem.h"
#include "model/ParameterIDs.h"
#include "support/GuiTestSupport.h"
#include "support/ProcessorHarness.h"

using namespace SunderixTest;
using Sunderix::inputParamID;
using Sunderix::ParameterPanel;
namespace ID = Sunderix::ParameterIDs;

namespace
{
// A real processor with the panel on its parameter tree, as the editor builds it.
struct PanelFixture
{
    PanelFixture()
    {
        harness.prepare (48000.0, 512);
        panel.setSize (600, 130);
        renderComponent (panel); // the knobs learn their caption and value areas when painted
    }

    /** Runs one block with a play head that reports bpm, or no tempo at all. */
    void processBlockWithTempo (std::optional<double> bpm)
    {
        harness.playHead.setTempo (bpm);
        harness.renderMono (constant (512, 0.0f), constant (512, 0.0f), {512});
    }

    juce::RangedAudioParameter& parameter (const char* suffix) { return *harness.processor.getParameters().getParameter (inputParamID (0, suffix)); }
    float raw (const char* suffix) { return harness.processor.getParameters().getRawParameterValue (inputParamID (0, suffix))->load(); }

    /** Drags a knob's dial upwards by the given number of pixels. */
    static void turn (Sunderix::SunderixKnob& knob, float pixels)
    {
        const auto centre = knob.getLocalBounds().toFloat().getCentre();
        drag (knob, centre, centre + juce::Point<float> (0.0f, -pixels));
    }

    static juce::Point<float> captionOf (Sunderix::SunderixKnob& knob) { return knob.labelBounds.getCentre(); }
    static juce::Point<float> valueOf (Sunderix::SunderixKnob& knob) { return knob.valueBounds.getCentre(); }

    ProcessorHarness harness;
    ParameterPanel panel{harness.processor.getParameterReferences(), [this]
                         { return harness.processor.isHostTempoValid(); }};
};
} // namespace

TEST (ParameterPanel, PlacesFiveEqualKnobsCentredInTheirColumns)
{
    const auto b = ParameterPanel::knobBoundsFor (600, 130);
    EXPECT_EQ (b.amount, juce::Rectangle<int> (26, 16, 98, 98));
    EXPECT_EQ (b.attack.getX(), 138);
    EXPECT_EQ (b.hold.getX(), 250);
    EXPECT_EQ (b.release.getX(), 362);
    EXPECT_EQ (b.mute, juce::Rectangle<int> (475, 16, 98, 98));

    // The knobs are capped at 110 pixels, and a panel too small for them leaves them empty.
    EXPECT_EQ (ParameterPanel::knobBoundsFor (1200, 300).amount.getWidth(), 110);
    EXPECT_TRUE (ParameterPanel::knobBoundsFor (30, 10).mute.isEmpty());

    PanelFixture f;
    EXPECT_EQ (f.panel.releaseKnob.getBounds(), b.release);
    EXPECT_EQ (f.panel.holdKnob.getBounds(), b.hold);
}

TEST (ParameterPanel, KnobsEditTheirInputParameters)
{
    PanelFixture f;

    for (auto [knob, suffix] : {std::pair (&f.panel.amountKnob, ID::duckAmount), std::pair (&f.panel.attackKnob, ID::attackTime), std::pair (&f.panel.releaseKnob, ID::releaseTime), std::pair (&f.panel.holdKnob, ID::holdTime)})
    {
        f.parameter (suffix).setValueNotifyingHost (0.5f);
        EXPECT_NEAR (knob->getValue(), f.raw (suffix), 1.0e-3) << suffix << " follows the host";

        PanelFixture::turn (*knob, -30.0f);
        EXPECT_LT (f.raw (suffix), f.parameter (suffix).convertFrom0to1 (0.5f)) << suffix << " follows the knob";
    }

    EXPECT_TRUE (f.panel.amountKnob.getTextFromValue (50.0).endsWith ("%"));
    EXPECT_TRUE (f.panel.holdKnob.getTextFromValue (5.0).endsWith (" ms"));
}

TEST (ParameterPanel, MuteSwitchWritesItsStateAndGatesTheLengthKnob)
{
    PanelFixture f;
    ASSERT_EQ (f.raw (ID::muteEnabled), 0.0f);
    const auto length = f.raw (ID::muteLength);

    PanelFixture::turn (f.panel.muteKnob, 40.0f);
    EXPECT_EQ (f.raw (ID::muteLength), length) << "a switched-off mute length does not turn";

    click (f.panel.muteKnob, PanelFixture::captionOf (f.panel.muteKnob));
    EXPECT_EQ (f.raw (ID::muteEnabled), 1.0f);
    PanelFixture::turn (f.panel.muteKnob, 40.0f);
    EXPECT_GT (f.raw (ID::muteLength), length);

    click (f.panel.muteKnob, PanelFixture::captionOf (f.panel.muteKnob));
    EXPECT_EQ (f.raw (ID::muteEnabled), 0.0f);
}

TEST (ParameterPanel, MuteSwitchFollowsHostAutomationWithinOneTick)
{
    PanelFixture f;
    const auto knobImage = [&]
    { return renderOver (f.panel.muteKnob, juce::Colour (0xFF1A1C20u)); };
    const auto off = knobImage();

    f.parameter (ID::muteEnabled).setValueNotifyingHost (1.0f);
    f.panel.timerCallback();
    EXPECT_TRUE (f.panel.muteKnob.isActive());
    // The dark disc over the dial is gone.
    const auto centre = f.panel.muteKnob.getLocalBounds().getCentre();
    EXPECT_GT (juce::Colour (pixelAt (knobImage(), centre.x, centre.y)).getBrightness(),
               juce::Colour (pixelAt (off, centre.x, centre.y)).getBrightness() + 0.03f);

    // A caption click after automation writes the switch's new state, not a stale one.
    click (f.panel.muteKnob, PanelFixture::captionOf (f.panel.muteKnob));
    EXPECT_EQ (f.raw (ID::muteEnabled), 0.0f);

    f.parameter (ID::muteEnabled).setValueNotifyingHost (1.0f);
    f.panel.timerCallback();
    f.parameter (ID::muteEnabled).setValueNotifyingHost (0.0f);
    f.panel.timerCallback();
    EXPECT_FALSE (f.panel.muteKnob.isActive());
}

TEST (ParameterPanel, ReleaseValueClickTogglesSyncOnlyWithAHostTempo)
{
    PanelFixture f;
    const auto releaseMs = f.raw (ID::releaseTime);

    f.processBlockWithTempo (std::nullopt);
    click (f.panel.releaseKnob, PanelFixture::valueOf (f.panel.releaseKnob));
    EXPECT_EQ (f.raw (ID::releaseSyncEnabled), 0.0f);
    EXPECT_EQ (f.raw (ID::releaseTime), releaseMs);
    EXPECT_TRUE (f.panel.releaseKnob.valueTextOverride.isEmpty());

    f.processBlockWithTempo (120.0);
    click (f.panel.releaseKnob, PanelFixture::valueOf (f.panel.releaseKnob));
    EXPECT_EQ (f.raw (ID::releaseSyncEnabled), 1.0f);
    EXPECT_EQ (f.panel.releaseKnob.valueTextOverride, "1/8");

    click (f.panel.releaseKnob, PanelFixture::valueOf (f.panel.releaseKnob));
    EXPECT_EQ (f.raw (ID::releaseSyncEnabled), 0.0f);
    EXPECT_TRUE (f.panel.releaseKnob.valueTextOverride.isEmpty());
    EXPECT_EQ (f.raw (ID::releaseTime), releaseMs);
}

TEST (ParameterPanel, SyncedReleaseKnobPicksADivisionAndFallsBackWhenTheTempoGoes)
{
    PanelFixture f;
    auto& knob = f.panel.releaseKnob;
    f.parameter (ID::releaseSyncEnabled).setValueNotifyingHost (1.0f);
    const auto releaseMs = f.raw (ID::releaseTime);

    f.processBlockWithTempo (120.0);
    f.panel.timerCallback();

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
    const auto glyph = juce::Rectangle<int> ((int) knob.valueBounds.getCentreX() + 20, (int) knob.valueBounds.getCentreY() - 6, 12, 12);
    const auto ink = juce::Colour (strongestInk (image, glyph, 0xFF1A1C20u));
    EXPECT_GT (ink.getBlue(), 150);
    EXPECT_LT (ink.getRed(), 60);

    PanelFixture::turn (knob, 100.0f);
    const auto division = (int) f.raw (ID::releaseSyncDivision);
    EXPECT_GT (division, 7);
    EXPECT_EQ (knob.valueTextOverride, ParameterPanel::divisionName (division));
    EXPECT_EQ (f.raw (ID::releaseTime), releaseMs) << "the release time is neither shown nor changed";

    // Host automation of the division shows on the next tick.
    f.parameter (ID::releaseSyncDivision).setValueNotifyingHost (f.parameter (ID::releaseSyncDivision).convertTo0to1 (0.0f));
    f.panel.timerCallback();
    EXPECT_EQ (knob.valueTextOverride, "1/32T");

    f.processBlockWithTempo (std::nullopt);
    f.panel.timerCallback();

    EXPECT_TRUE (knob.valueTextOverride.isEmpty());
    EXPECT_FALSE (knob.syncIndicator);
    EXPECT_EQ (knob.getMinimum(), 10.0);
    EXPECT_EQ (knob.getMaximum(), 2000.0);
    EXPECT_NEAR (knob.getValue(), releaseMs, 0.5);

    // From the next tick on, 100 ms sits at the centre of the sweep.
    f.panel.timerCallback();
    EXPECT_NEAR (knob.proportionOfLengthToValue (0.5), 100.0, 0.5);

    PanelFixture::turn (knob, 30.0f);
    EXPECT_GT (f.raw (ID::releaseTime), releaseMs);
    EXPECT_EQ ((int) f.raw (ID::releaseSyncDivision), 0);
}

TEST (ParameterPanel, DivisionNamesFallBackToAnEighth)
{
    const std::vector<std::pair<int, const char*>> cases{{0, "1/32T"}, {3, "1/32D"}, {7, "1/8"}, {10, "1/4"}, {11, "1/4D"}, {12, "1/8"}, {-1, "1/8"}};

    for (const auto& [index, name] : cases)
        EXPECT_EQ (ParameterPanel::divisionName (index), name) << "index " << index;
}

TEST (ParameterPanel, ReleaseShapeMenuMarksTheCurrentShapeAndWritesTheChoice)
{
    PanelFixture f;
    f.parameter (ID::releaseShape).setValueNotifyingHost (f.parameter (ID::releaseShape).convertTo0to1 (3.0f));

    auto menu = f.panel.createReleaseShapeMenu();
    std::vector<int> ids;
    std::vector<juce::String> currentRows;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        ids.push_back (item.itemID);
        auto* row = dynamic_cast<Sunderix::ReleaseShapeMenuItem*> (item.customComponent.get());
        ASSERT_NE (row, nullptr);
        EXPECT_EQ ((int) row->shape, item.itemID - 1);

        if (row->isCurrentShape)
            currentRows.push_back (row->shapeName);
    }

    EXPECT_EQ (ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ (currentRows, std::vector<juce::String>{"S-Curve"});

    f.panel.applyReleaseShapeResult (0);
    EXPECT_EQ (f.raw (ID::releaseShape), 3.0f) << "a dismissed menu changes nothing";

    f.panel.applyReleaseShapeResult (6);
    EXPECT_EQ (f.parameter (ID::releaseShape).getValue(), 1.0f);
    EXPECT_EQ (f.raw (ID::releaseShape), 5.0f);

    f.panel.applyReleaseShapeResult (1);
    EXPECT_EQ (f.parameter (ID::releaseShape).getValue(), 0.0f);
}

TEST (ParameterPanel, AnInputWithoutParametersIsIgnored)
{
    PanelFixture f;
    f.panel.setInputIndex (1);
    EXPECT_EQ (f.panel.getInputIndex(), 0);

    f.parameter (ID::duckAmount).setValueNotifyingHost (0.25f);
    EXPECT_NEAR (f.panel.amountKnob.getValue(), 25.0, 1.0e-3);
}
