/*
 * Checks the scrolling envelope strip. On each timer tick it reads currentGain and sidechainPeak
 * from a SpectrumExchange, moves its own values halfway towards them and appends them to 128-entry
 * histories. Gain is drawn as a cyan line and the sidechain level as a shaded area. Tests read the
 * histories directly, and locate the line by scanning rendered columns for cyan pixels.
 */
#include "support/GuiTestSupport.h"

#include "displays/EnvelopeVisualizer.h"

using namespace SunderixTest;
using Sunderix::EnvelopeVisualizer;

namespace
{
bool isGainLine (juce::Colour c)
{
    // Cyan-like: strong blue and green with little red, so the thresholds tolerate antialiased
    // edge pixels.
    return c.getBlue() > 0xC0 && c.getGreen() > 0x90 && c.getRed() < 0x50;
}

/** The row of the cyan line's centre in a column: the middle of its matching pixels, or -1. */
float lineCentre (const juce::Image& image, int x)
{
    // −1 means no gain-line pixel has been found in the column yet.
    auto first = -1, last = -1;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        if (isGainLine (image.getPixelAt (x, y)))
        {
            first = first < 0 ? y : first;
            last = y;
        }
    }

    // The half pixel moves from row index to pixel centre: rows 12 and 13 give 12.5 + 0.5 = 13.
    return first < 0 ? -1.0f : 0.5f * (float) (first + last) + 0.5f;
}
} // namespace

TEST (EnvelopeVisualizer, GainLineStartsFlatAtTenPercentAndSettlesOnAConstantGain)
{
    Sunderix::SpectrumExchange exchange;
    EnvelopeVisualizer strip;
    strip.setBounds (0, 0, 732, 130);

    EXPECT_EQ (lineCentre (renderComponent (strip), 300), -1.0f) << "nothing before an exchange is set";

    strip.setExchange (&exchange);
    // The history starts at gain 1, which is drawn at 10 % of the 130-pixel height, near y = 13.
    EXPECT_NEAR (lineCentre (renderComponent (strip), 300), 13.0f, 1.0f);

    exchange.currentGain.store (0.5f);

    // 140 ticks exceed the 128 entries. The oldest surviving entry was written after 13 halvings,
    // 0.5 × 2⁻¹³ ≈ 6e-5 from 0.5, which is inside 1e-3.
    for (int tick = 0; tick < 140; ++tick)
        strip.timerCallback();

    EXPECT_NEAR (strip.getGainHistory().back(), 0.5f, 1.0e-6f);
    EXPECT_NEAR (strip.getGainHistory().front(), 0.5f, 1.0e-3f) << "140 ticks scroll the whole history";
    EXPECT_NEAR (lineCentre (renderComponent (strip), 300), 0.525f * 130.0f, 1.0f);
    // Gain 0.5 sits at 52.5 % of the height, 68.25 pixels.
    EXPECT_FLOAT_EQ (EnvelopeVisualizer::gainToY (0.5f, 130.0f), 0.525f * 130.0f);
}

TEST (EnvelopeVisualizer, EachTickHalvesTheDistanceAndScrollsOnePlace)
{
    Sunderix::SpectrumExchange exchange;
    EnvelopeVisualizer strip;
    // No bounds are set here: ticks update the histories without any painting.
    strip.setExchange (&exchange);
    exchange.currentGain.store (0.0f);
    exchange.sidechainPeak.store (0.8f);

    strip.timerCallback();
    strip.timerCallback();

    const auto& gains = strip.getGainHistory();
    // Gain halves from 1 towards 0: 1 → 0.5 → 0.25. The sidechain level, starting from 0, closes
    // half the gap to 0.8: 0.4, then 0.6.
    EXPECT_FLOAT_EQ (gains[127], 0.25f);
    EXPECT_FLOAT_EQ (gains[126], 0.5f);
    EXPECT_FLOAT_EQ (gains[125], 1.0f);
    EXPECT_FLOAT_EQ (strip.getLevelHistory()[127], 0.6f);
    EXPECT_FLOAT_EQ (strip.getLevelHistory()[126], 0.4f);
}

TEST (EnvelopeVisualizer, SidechainAboveFullScaleStopsAtSixtyPercent)
{
    Sunderix::SpectrumExchange exchange;
    EnvelopeVisualizer strip;
    strip.setBounds (0, 0, 732, 130);
    strip.setExchange (&exchange);
    const auto empty = renderComponent (strip);

    // 3.0 is far above full scale; the area must still stop at its cap.
    exchange.sidechainPeak.store (3.0f);

    for (int tick = 0; tick < 140; ++tick)
        strip.timerCallback();

    // The area's top edge is at 40 % of the height (y = 52): shaded below it, untouched above.
    const auto image = renderComponent (strip);
    // y = 56 lies just under the capped top edge at y = 52, and y = 48 just above it.
    EXPECT_NE (pixelAt (image, 300, 56), pixelAt (empty, 300, 56));
    EXPECT_EQ (pixelAt (image, 300, 48), pixelAt (empty, 300, 48));
}

TEST (EnvelopeVisualizer, CentreLineNeedsMoreThanEightPixels)
{
    // Widths of 8 pixels or less skip the centre line; at 9 it appears.
    for (const auto& [width, drawn] : {std::pair{8, false}, std::pair{9, true}, std::pair{100, true}})
    {
        EnvelopeVisualizer strip;
        strip.setBounds (0, 0, width, 40);
        const auto image = renderComponent (strip);
        // Row 20 is the centre of the 40-pixel strip; row 16 beside it stands for the background.
        const auto line = pixelAt (image, 4, 20), beside = pixelAt (image, 4, 16);
        EXPECT_EQ (line != beside, drawn) << "width " << width;
    }
}

TEST (EnvelopeVisualizer, RepaintsNothingOnceItsHistoryHoldsOnlyTheArrivingValues)
{
    Sunderix::SpectrumExchange exchange;
    EnvelopeVisualizer strip;
    strip.setBounds (0, 0, 732, 130);
    strip.setExchange (&exchange);
    exchange.currentGain.store (0.5f);
    exchange.sidechainPeak.store (0.25f);

    RepaintRecorder recorder (strip);
    // Returns the first tick that requests no repaint, or −1 if that takes more than 1000 ticks.
    const auto ticksUntilRepaintsStop = [&]
    {
        for (int tick = 1; tick <= 1000; ++tick)
        {
            recorder.clear();
            strip.timerCallback();

            if (recorder.getAreas().isEmpty())
                return tick;
        }

        return -1;
    };

    // The values settle within a few dozen ticks; the history scrolls out in 128 more.
    const auto settled = ticksUntilRepaintsStop();
    // Repaints continue until every history entry holds the settled values, so at least 128 ticks
    // pass.
    EXPECT_GT (settled, EnvelopeVisualizer::historySize);
    EXPECT_LT (settled, 400);

    for (int tick = 0; tick < 10; ++tick)
        strip.timerCallback();

    // The recorder is not cleared after the quiet tick, so this covers all ten ticks.
    EXPECT_TRUE (recorder.getAreas().isEmpty());

    exchange.sidechainPeak.store (0.3f);
    strip.timerCallback();
    // A new sidechain value repaints the whole strip.
    EXPECT_EQ (recorder.getAreas().getBounds(), strip.getLocalBounds());
}
