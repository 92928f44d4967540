// The analyser and the envelope strip paint their unchanging layers once per size and paste them
// under each repaint; the picture must be exactly the one painting every layer gives.

#include "controls/Palette.h"
#include "displays/EnvelopeVisualizer.h"
#include "support/AnalyzerTestSupport.h"
#include "support/GuiTestSupport.h"

using namespace SunderixTest;

namespace
{
/** Paints the display with its layers pasted (twice: the first paint fills the cache) and
    painted from scratch, at each density, and counts the pixels that differ.
*/
template <typename Display>
void expectCachedLayersChangeNoPixel (Display& display, const char* what)
{
    for (const auto density : {1.0f, 0.75f, 1.5f})
    {
        display.setCachesStaticLayers (false);
        const auto reference = renderComponent (display, density);
        display.setCachesStaticLayers (true);

        for (const auto* paint : {"first", "second"})
            EXPECT_EQ (differingPixels (renderComponent (display, density), reference), 0)
                << what << ", " << paint << " paint at density " << density;
    }
}
} // namespace

TEST (StaticLayers, TheAnalyserPastesExactlyWhatItWouldPaint)
{
    AnalyzerRig rig (2);
    rig.set ("input0_bandMode", 0.0f);
    rig.set ("input0_hpEnabled", 1.0f);
    rig.feed (whiteNoise (6 * 2048, 0.3f, 1), whiteNoise (6 * 2048, 0.5f, 2));

    expectCachedLayersChangeNoPixel (rig.analyzer, "as laid out");

    // The cache holds the layers at the old size; a new size paints them anew.
    renderComponent (rig.analyzer);
    rig.analyzer.setSize (549, 244);
    expectCachedLayersChangeNoPixel (rig.analyzer, "after a resize");
}

TEST (StaticLayers, TheEnvelopeStripPastesExactlyWhatItWouldPaint)
{
    Sunderix::SpectrumExchange exchange;
    Sunderix::EnvelopeVisualizer strip;
    strip.setBounds (0, 0, 732, 130);
    strip.setExchange (&exchange);

    // Some ducking in the history: the gain dips and recovers while the sidechain pulses.
    for (int tick = 0; tick < 90; ++tick)
    {
        exchange.currentGain.store (tick % 30 < 10 ? 0.3f : 1.0f);
        exchange.sidechainPeak.store (tick % 30 < 5 ? 0.8f : 0.1f);
        strip.timerCallback();
    }

    expectCachedLayersChangeNoPixel (strip, "as laid out");

    renderComponent (strip);
    strip.setSize (366, 65);
    expectCachedLayersChangeNoPixel (strip, "after a resize");
}
