#include "controls/MeterComponent.h"
#include "controls/Palette.h"
#include "support/GuiTestSupport.h"

#include <cmath>

using namespace SunderixTest;
using Sunderix::MeterComponent;

namespace
{
const juce::uint32 window = 0xFF0A0A0Cu;

// A 20 x 102 meter as the editor configures it: inner height 100, so a bar of depth d is
// 100 d pixels long and the peak line of p sits at y = 100 p.
struct MeterFixture
{
    MeterFixture()
    {
        meter.setSize (20, 102);
        meter.setColours (juce::Colour (0x1F1A1C20u), Sunderix::Palette::meterLight, Sunderix::Palette::meterHeavy);
        meter.valueSource = [this]
        { return value; };
    }

    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            meter.timerCallback();
    }

    juce::Image render() { return renderOver (meter, juce::Colour (window)); }

    // Rows from the top whose left column still shows the bar's blue-green ink.
    int barLength()
    {
        const auto image = render();
        int y = 1;

        while (y < 101 && juce::Colour (pixelAt (image, 3, y)).getBlue() > 0x60)
            ++y;

        return y - 1;
    }

    MeterComponent meter;
    float value = 0.0f;
};
} // namespace

TEST (MeterComponent, BarRisesAtOnceAndFallsBy15PercentPerTick)
{
    MeterFixture f;
    f.value = 1.0f;
    f.tick();
    EXPECT_EQ (f.barLength(), 100);

    f.value = 0.0f;

    for (int n = 1; n <= 3; ++n)
    {
        f.tick();
        EXPECT_FLOAT_EQ (f.meter.getDisplayLevel(), std::pow (0.85f, (float) n));
        EXPECT_NEAR (f.barLength(), 100.0 * std::pow (0.85, n), 1.0) << "tick " << n;
    }

    // The glow goes once the bar is at or below 5 %: after 19 falling ticks.
    f.tick (15);
    EXPECT_GT (MeterComponent::glowAlpha (f.meter.getDisplayLevel()), 0.0f);
    f.tick();
    EXPECT_EQ (MeterComponent::glowAlpha (f.meter.getDisplayLevel()), 0.0f);
}

TEST (MeterComponent, PeakHoldsFor30TicksThenFallsBy5PercentPerTick)
{
    MeterFixture f;
    f.value = 0.5f;
    f.tick();
    f.value = 0.0f;
    f.tick (MeterComponent::peakHoldLength);

    // Still held: the pink line at y = 50.
    const auto line = over (window, 0xE6FF80B0);
    EXPECT_TRUE (coloursMatch (pixelAt (f.render(), 10, 50), line, 6));

    f.tick();
    EXPECT_FLOAT_EQ (f.meter.getPeakLevel(), 0.5f * 0.95f);
    const auto fallen = f.render();
    EXPECT_FALSE (coloursMatch (pixelAt (fallen, 10, 50), line, 30));
    EXPECT_TRUE (coloursMatch (pixelAt (fallen, 10, 48), line, 30));
}

TEST (MeterComponent, PaintsGlowBarPeakAndBackgroundInTheConfiguredColours)
{
    MeterFixture f;
    const auto background = 0x991A1C20u;

    EXPECT_TRUE (coloursMatch (pixelAt (f.render(), 10, 50), over (window, background)));

    // Full depth: a pink glow under the background, a pink bar fading to the right, the peak
    // line at the bottom.
    f.value = 1.0f;
    f.tick();
    const auto image = f.render();
    const auto glowed = over (over (window, 0x40FF80B0), background);
    EXPECT_TRUE (coloursMatch (pixelAt (image, 1, 50), over (glowed, 0xFFFF80B0), 8));
    EXPECT_TRUE (coloursMatch (pixelAt (image, 18, 50), over (glowed, 0xB2FF80B0), 8));
    EXPECT_TRUE (coloursMatch (pixelAt (image, 10, 100), over (over (glowed, 0xFFFF80B0), 0xE6FF80B0), 8));

    // Half depth: the bar is half as long and only a quarter of the way to pink.
    MeterFixture half;
    half.value = 0.5f;
    half.tick();
    EXPECT_NEAR (half.barLength(), 50, 1);
    // The glow takes the colour of the depth itself: half way, at alpha 0.4 x 0.5.
    const auto quarter = juce::Colour (0xFF00D4FFu).interpolatedWith (juce::Colour (0xFFFF80B0u), 0.25f);
    const auto halfway = juce::Colour (0xFF00D4FFu).interpolatedWith (juce::Colour (0xFFFF80B0u), 0.5f);
    const auto halfGlowed = over (over (window, halfway.withAlpha (0.2f).getARGB()), background);
    EXPECT_TRUE (coloursMatch (pixelAt (half.render(), 1, 25), over (halfGlowed, quarter.getARGB()), 8));
    EXPECT_TRUE (coloursMatch (pixelAt (half.render(), 10, 80), halfGlowed));
}

TEST (MeterComponent, WithoutAValueSourceTheMeterKeepsItsLastState)
{
    MeterFixture f;
    f.value = 0.6f;
    f.tick();
    f.meter.valueSource = nullptr;
    f.tick (10);

    EXPECT_FLOAT_EQ (f.meter.getDisplayLevel(), 0.6f);
    EXPECT_FLOAT_EQ (f.meter.getPeakLevel(), 0.6f);
}

TEST (MeterComponent, ValuesAboveOneFillTheBarInTheHeavyColour)
{
    MeterFixture f;
    f.value = 1.7f;
    f.tick();

    EXPECT_EQ (f.barLength(), 100);
    const auto image = f.render();
    EXPECT_TRUE (coloursMatch (pixelAt (image, 1, 50), over (over (over (window, 0x40FF80B0), 0x991A1C20), 0xFFFF80B0), 8));
}

TEST (MeterComponent, RepaintsOnlyWhenTheBarOrAVisiblePeakMoves)
{
    MeterFixture f;
    RepaintRecorder recorder (f.meter);

    struct Step
    {
        float value;
        int ticks;
        bool repaintsOnTheLastTick;
        const char* what;
    };

    const Step steps[] = {
        {0.0f, 3, false, "at rest"},
        {0.6f, 1, true, "the bar jumps up"},
        {0.6f, 20, false, "bar and peak held"},
        {0.0f, 1, true, "the bar falls"},
        // The fall keeps moving the level for a while after it is out of sight (15 % a tick
        // down to the smallest float), and the peak line fades below 1 %.
        {0.0f, 1000, false, "fallen back to rest"},
    };

    for (const auto& step : steps)
    {
        f.value = step.value;
        f.tick (step.ticks - 1);
        recorder.clear();
        f.tick();
        EXPECT_EQ (!recorder.getAreas().isEmpty(), step.repaintsOnTheLastTick) << step.what;
    }
}
