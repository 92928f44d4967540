// The analyser's pictures: band table, spectra from a real processor, smoothing and decay, the
// "Fullscale" bar and the ducking readout.

#include "support/AnalyzerTestSupport.h"
#include "support/GuiTestSupport.h"

#include "displays/AnalyzerSpectra.h"
#include "displays/FrequencyAxis.h"

#include <cmath>

using namespace SunderixTest;
using Sunderix::AnalyzerSpectra;

namespace
{
// Opaque backdrop that the expected overlay colours are composited onto with over(), and that
// empty areas are compared against.
constexpr juce::uint32 background = 0xFF0A0A0Cu;

/** The column of the curve's extreme between two x positions: its highest point (smallest y,
    fromTop false scans up from the bottom) or its lowest (fromTop true).
*/
template <typename Predicate>
int peakColumn (const juce::Image& image, int fromX, int toX, bool hangsFromTop, Predicate matches)
{
    // bestY starts outside every valid row, -1 when hanging from the top (largest y wins) and the
    // image height otherwise (smallest y wins), so the first matching column always replaces it.
    auto bestX = -1, bestY = hangsFromTop ? -1 : image.getHeight();

    for (int x = fromX; x < toX; ++x)
    {
        // Scan from the side the curve is anchored to and take the last matching row before the gap.
        const auto y = firstRowFrom (image, x, !hangsFromTop, matches);

        // The comparison is strict, so on a tie the leftmost column is kept.
        if (y >= 0 && (hangsFromTop ? y > bestY : y < bestY))
        {
            bestY = y;
            bestX = x;
        }
    }

    // -1 when no column in [fromX, toX) has a matching pixel, which the tests use to assert an
    // empty area.
    return bestX;
}

/** A frame published by hand into a standalone exchange. */
void publish (Sunderix::SpectrumExchange& exchange, float sampleRate, float outputLevel, float sidechainLevel, int source = 0)
{
    auto& frame = exchange.frames[0];
    // Always frame 0: its rate and every bin are written first, then the frame index and the
    // counter that tells the reader a new frame is there.
    frame.sampleRate = sampleRate;
    frame.outputMagnitudes.fill (outputLevel);
    frame.sidechainMagnitudes.fill (sidechainLevel);
    frame.sidechainSource = source;
    exchange.publishedFrame.store (0);
    exchange.frameCounter.fetch_add (1);
}
} // namespace

TEST (AnalyzerBands, At44100TheFirstBandReadsBinOneAndSingleBinBandsReadThatBin)
{
    AnalyzerSpectra spectra;
    spectra.updateBands (44100.0f);
    const auto& bands = spectra.getBands();

    EXPECT_EQ (bands[0].firstBin, 1);
    EXPECT_EQ (bands[0].lastBin, 1);
    // Bin width is 44100 / 2048 ≈ 21.53 Hz, so the top band ends at ceil(20000 / 21.53) =
    // ceil(928.8) = 929.
    EXPECT_EQ (bands[255].lastBin, (int) std::ceil (20000.0 / (44100.0 / 2048.0)));

    std::array<float, Sunderix::spectrumNumBins> magnitudes{};

    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = 1.0f + (float) k;

    Sunderix::SpectrumFrame::Bins published;
    published.copyFrom (magnitudes.data());

    auto singleBinBands = 0;

    for (int j = 0; j < AnalyzerSpectra::numBands; ++j)
    {
        const auto& band = bands[(size_t) j];
        // Bins stay within 1..1024: bin 0 is never read.
        ASSERT_GE (band.firstBin, 1) << "band " << j;
        ASSERT_LE (band.lastBin, 1024) << "band " << j;
        ASSERT_GE (band.lastBin, band.firstBin) << "band " << j;

        if (j > 0)
        {
            // firstBin never goes down from band to band; low bands may share a bin.
            ASSERT_GE (band.firstBin, bands[(size_t) j - 1].firstBin) << "band " << j;
        }

        if (band.firstBin == band.lastBin)
        {
            ++singleBinBands;
            // A single-bin band is the RMS of one value, which is that bin's magnitude.
            EXPECT_FLOAT_EQ (spectra.bandLevel (published, j), magnitudes[(size_t) band.firstBin]) << "band " << j;
        }
    }

    EXPECT_GE (singleBinBands, 1);

    // A wide band is the RMS of its bins.
    const auto& top = bands[255];
    auto sum = 0.0;

    for (int k = top.firstBin; k <= top.lastBin; ++k)
        sum += (double) magnitudes[(size_t) k] * magnitudes[(size_t) k];

    // RMS of the top band: the square root of the mean of the squared bins from firstBin to
    // lastBin.
    EXPECT_NEAR (spectra.bandLevel (published, 255), std::sqrt (sum / (top.lastBin - top.firstBin + 1)), 0.01);
}

TEST (AnalyzerBands, TableFollowsTheAnalysisRate)
{
    Sunderix::SpectrumExchange exchange;
    AnalyzerSpectra spectra;

    exchange.frames[0].sampleRate = 0.0f;
    // With a rate of zero, update refuses to build the band table.
    EXPECT_FALSE (spectra.update (exchange, 0)) << "no table before a rate is known";

    exchange.frames[0].sampleRate = 44100.0f;
    EXPECT_TRUE (spectra.update (exchange, 0));
    const auto bandAt44k = spectra.getBands()[128].firstBin;

    exchange.frames[0].sampleRate = 96000.0f;
    spectra.update (exchange, 0);
    EXPECT_FLOAT_EQ (spectra.getBandSampleRate(), 96000.0f);
    // At 96 kHz a bin spans 46.9 Hz instead of 21.5 Hz, so the same band frequency falls on a
    // lower bin index.
    EXPECT_LT (spectra.getBands()[128].firstBin, bandAt44k);
}

TEST (SpectrumAnalyzer, OutputSineAt1kHzPeaksAtItsLogPosition)
{
    AnalyzerRig rig;
    rig.feed (sine (48000, 1000.0, 48000.0, 0.5f), {});

    const auto image = renderComponent (rig.analyzer);
    const auto width = (float) rig.analyzer.getWidth();
    const auto x = peakColumn (image, 60, 620, false, isOutputStroke);

    // The axis spans three decades from 20 Hz, so 1 kHz sits at log10(1000 / 20) / 3 ≈ 0.566 of
    // the width; the tolerance is one band's width plus a pixel.
    EXPECT_NEAR ((float) x, std::log10 (50.0f) / 3.0f * width, width / 255.0f + 1.0f);
    // The top of the curve must lie above row 162, half of 325.
    EXPECT_LT (firstRowFrom (image, x, true, isOutputStroke), 325 / 2) << "a loud sine reaches well up";
}

TEST (SpectrumAnalyzer, SidechainSineHangsFromTheTopAtItsFrequency)
{
    AnalyzerRig rig (1);
    rig.set ("input0_bandMode", 0.0f);
    rig.feed (constant (48000, 0.0f), sine (48000, 2000.0, 48000.0, 0.5f));

    ASSERT_GT (rig.analyzer.getSpectra().getSidechainScale(), 0.01f);

    const auto image = renderComponent (rig.analyzer);
    const auto x = peakColumn (image, 60, 620, true, isSidechainStroke);
    // 2 kHz is log10(2000 / 20) / 3 = 2/3 of the way across, about column 488 of 732.
    EXPECT_NEAR ((float) x, 2.0f / 3.0f * 732.0f, 732.0f / 255.0f + 1.0f);

    // Switched off, the input shows no sidechain at all.
    rig.set ("input0_enabled", 0.0f);
    const auto off = renderComponent (rig.analyzer);
    // In the same column, no sidechain pixel is left at all.
    EXPECT_EQ (firstRowFrom (off, x, true, isSidechainStroke), -1);
}

TEST (SpectrumAnalyzer, CurvesHoldFiftyIdleTicksThenShrinkUntilTheSidechainEmpties)
{
    AnalyzerRig rig (1);
    rig.set ("input0_bandMode", 0.0f);
    rig.set ("input0_duckAmount", 0.0f); // keep the output's sine whole
    rig.feed (sine (32768, 1000.0, 48000.0, 0.5f), sine (32768, 2000.0, 48000.0, 0.5f));

    const auto& spectra = rig.analyzer.getSpectra();
    const auto band = 146; // near 1 kHz
    const auto held = spectra.getOutputBands()[band];
    const auto heldScale = spectra.getSidechainScale();
    ASSERT_GT (held, 0.01f);
    ASSERT_GT (heldScale, 0.01f);

    for (int tick = 1; tick <= 50; ++tick)
        rig.analyzer.timerCallback();

    // Fifty ticks with no new frame leave both values exactly equal, not merely close.
    EXPECT_EQ (spectra.getOutputBands()[band], held);
    EXPECT_EQ (spectra.getSidechainScale(), heldScale);

    rig.analyzer.timerCallback();
    // The 51st idle tick multiplies both values by 0.6.
    EXPECT_NEAR (spectra.getOutputBands()[band], 0.6f * held, 1.0e-6f);
    EXPECT_NEAR (spectra.getSidechainScale(), 0.6f * heldScale, 1.0e-6f);

    auto ticks = 0;

    // Keeps ticking while the scale is at least 0.001, capped at 100 ticks; a scale of 0.25, for
    // example, takes 11 ticks (0.25 × 0.6^11 ≈ 0.0009).
    while (spectra.getSidechainScale() >= 0.001f && ticks++ < 100)
    {
        EXPECT_GT (*std::max_element (spectra.getSidechainBands().begin(), spectra.getSidechainBands().end()), 0.0f);
        rig.analyzer.timerCallback();
    }

    // Once the scale falls below the threshold, the bands and the low bins are cleared to exactly
    // zero.
    EXPECT_EQ (*std::max_element (spectra.getSidechainBands().begin(), spectra.getSidechainBands().end()), 0.0f);
    EXPECT_EQ (*std::max_element (spectra.getSidechainLowBins().begin(), spectra.getSidechainLowBins().end()), 0.0f);

    const auto image = renderComponent (rig.analyzer);
    EXPECT_EQ (peakColumn (image, 60, 620, true, isSidechainStroke), -1) << "the sidechain area is empty";
}

TEST (AnalyzerSpectraSmoothing, SilentFramesFallAtThePointThreeRateAndAQuietSidechainKeepsItsShape)
{
    Sunderix::SpectrumExchange exchange;
    AnalyzerSpectra spectra;

    publish (exchange, 48000.0f, 1.0f, 0.0f);
    publish (exchange, 48000.0f, 1.0f, 0.0f); // counter moved twice from 0: one new frame per update
    spectra.update (exchange, 0);
    // One new frame at level 1, starting from zero, brings the band to 0.5.
    ASSERT_FLOAT_EQ (spectra.getOutputBands()[100], 0.5f);

    publish (exchange, 48000.0f, 0.0f, 0.0f);
    spectra.update (exchange, 0);
    // A silent frame keeps 70 % of the level: 0.5 becomes 0.35.
    EXPECT_FLOAT_EQ (spectra.getOutputBands()[100], 0.5f * 0.7f);

    // A loud sidechain sets the shape; a quiet one only lowers the scale by 35 % a frame.
    exchange.frames[0].sidechainMagnitudes.fill (0.0f);
    exchange.frames[0].sidechainMagnitudes.set (10, 0.5f); // a low bin, read directly
    exchange.frameCounter.fetch_add (1);
    spectra.update (exchange, 0);
    const auto shape = spectra.getSidechainBands();
    const auto scale = spectra.getSidechainScale();
    // A single bin at 0.5 yields a scale of 0.25; its band shape is kept for exact comparison
    // below.
    ASSERT_FLOAT_EQ (scale, 0.25f);

    exchange.frames[0].sidechainMagnitudes.set (10, 0.04f);
    exchange.frameCounter.fetch_add (1);
    spectra.update (exchange, 0);
    // 0.04 counts as quiet: the scale falls to 0.65 × 0.25 = 0.1625 and the shape stays exactly as
    // it was.
    EXPECT_FLOAT_EQ (spectra.getSidechainScale(), 0.65f * scale);
    EXPECT_EQ (spectra.getSidechainBands(), shape);

    // Another input's sidechain decays this one; a frame without any leaves it alone.
    exchange.frames[0].sidechainSource = -1;
    exchange.frameCounter.fetch_add (1);
    spectra.update (exchange, 0);
    // A source of -1 means the frame has no sidechain, so the scale stays at 0.1625.
    EXPECT_FLOAT_EQ (spectra.getSidechainScale(), 0.65f * scale);

    exchange.frames[0].sidechainSource = 1;
    exchange.frameCounter.fetch_add (1);
    spectra.update (exchange, 0);
    // A frame from another input applies the idle factor: 0.6 × 0.1625 = 0.0975.
    EXPECT_NEAR (spectra.getSidechainScale(), 0.6f * 0.65f * scale, 1.0e-6f);
}

TEST (SpectrumAnalyzer, FullscaleModeDrawsTheDepthBarBeforeTheFirstFrame)
{
    Sunderix::SunderixAudioProcessor processor;
    Sunderix::SpectrumExchange exchange;
    exchange.frames[0].sampleRate = 0.0f;
    exchange.inputBandMode[0].store (Sunderix::BandMode::fullscale);
    // No rate means no band table, but the mode and depth are read straight from the exchange.
    exchange.inputDuckingDepth[0].store (0.5f);

    Sunderix::SpectrumAnalyzer analyzer;
    analyzer.setBounds (0, 0, 400, 200);
    analyzer.setExchange (&exchange);
    // Parameters come from a real processor so that the input can be switched off below.
    analyzer.setParameterState (&processor.getParameterReferences());
    analyzer.timerCallback();
    // Confirms that no frame was analysed before the render.
    ASSERT_EQ (analyzer.getSpectra().getBandSampleRate(), 0.0f);

    const auto image = renderComponent (analyzer);
    // In the 400 × 200 view, a depth of 0.5 puts the edge line at row 100.
    EXPECT_TRUE (coloursMatch (pixelAt (image, 200, 100), over (background, 0x8060A0C0u))) << "edge line at the depth";
    // Allows a colour difference of 3 near the top.
    EXPECT_TRUE (coloursMatch (pixelAt (image, 200, 2), over (background, 0x2660A0C0u), 3)) << "gradient starts at the top";
    EXPECT_TRUE (coloursMatch (pixelAt (image, 200, 150), background)) << "nothing below the bar";

    processor.getParameters().getParameter ("input0_enabled")->setValueNotifyingHost (0.0f);
    // The bar disappears on the next render without a timer tick.
    EXPECT_TRUE (coloursMatch (pixelAt (renderComponent (analyzer), 200, 100), background)) << "no bar for an input that is off";
}

TEST (SpectrumAnalyzer, ReadoutShowsTheDepthInCyanAndRestInGrey)
{
    // A prepared processor's exchange: it carries the analysis rate from the start.
    Sunderix::SpectrumExchange exchange;
    // Every frame carries the rate, so the first tick already has a band table.
    for (auto& frame : exchange.frames)
        frame.sampleRate = 48000.0f;

    Sunderix::SpectrumAnalyzer analyzer;
    analyzer.setBounds (0, 0, 732, 325);
    analyzer.setExchange (&exchange);

    // Counts matching pixels in the readout box, columns 664 to 723 and rows 297 to 316.
    auto readoutPixels = [&analyzer] (auto matches)
    {
        const auto image = renderComponent (analyzer);
        auto count = 0;

        for (int y = 297; y < 317; ++y)
            for (int x = 664; x < 724; ++x)
                count += matches (image.getPixelAt (x, y)) ? 1 : 0;

        return count;
    };

    // Cyan means strong blue and green with little red; grey means strong red with blue within
    // 0x10 of it.
    auto cyan = [] (juce::Colour c)
    { return c.getBlue() > 0x80 && c.getGreen() > 0x60 && c.getRed() < 0x40; };
    auto grey = [] (juce::Colour c)
    { return c.getRed() > 0x80 && std::abs (c.getRed() - c.getBlue()) < 0x10; };

    analyzer.timerCallback();
    EXPECT_EQ (analyzer.getDuckingDisplay(), 0.0f);
    EXPECT_EQ (juce::String (Sunderix::duckingReadoutDb (analyzer.getDuckingDisplay()), 1), "0.0");
    EXPECT_GT (readoutPixels (grey), 20);
    // Without ducking, the readout shows 0.0 in grey only.
    EXPECT_EQ (readoutPixels (cyan), 0);

    exchange.duckingDepth.store (0.5f);

    for (int tick = 0; tick < 120; ++tick)
        analyzer.timerCallback();

    // After 120 ticks the smoothed display has settled within 1e-4 of the 0.5 depth, which reads
    // 6.0 and is drawn in cyan only.
    EXPECT_NEAR (analyzer.getDuckingDisplay(), 0.5f, 1.0e-4f);
    EXPECT_EQ (juce::String (Sunderix::duckingReadoutDb (analyzer.getDuckingDisplay()), 1), "6.0");
    EXPECT_GT (readoutPixels (cyan), 20);
    EXPECT_EQ (readoutPixels (grey), 0);
}
