#include "controls/Palette.h"
#include "support/AnalyzerTestSupport.h"
#include "support/GuiTestSupport.h"

using namespace SunderixTest;

namespace
{
constexpr int slice = 2048; // one published frame

void tick (Sunderix::SpectrumAnalyzer& analyzer, int times = 1)
{
    for (int i = 0; i < times; ++i)
        analyzer.timerCallback();
}

/** The areas one tick asks to repaint. */
juce::RectangleList<int> areasOfOneTick (Sunderix::SpectrumAnalyzer& analyzer)
{
    RepaintRecorder recorder (analyzer);
    tick (analyzer);
    return recorder.getAreas();
}

int pixelsIn (const juce::RectangleList<int>& areas)
{
    auto pixels = 0;

    for (const auto& area : areas)
        pixels += area.getWidth() * area.getHeight();

    return pixels;
}
} // namespace

TEST (SpectrumAnalyzer, RepaintsNothingOnceItsCurvesHaveDecayedAndWholeRowsOnceNewFramesMoveThem)
{
    AnalyzerRig rig (2);
    rig.feed (whiteNoise (8 * slice, 0.3f, 1), whiteNoise (8 * slice, 0.5f, 2));

    // No more frames: the curves hold, then fall away, and the readout settles.
    tick (rig.analyzer, 400);

    RepaintRecorder recorder (rig.analyzer);
    tick (rig.analyzer, 20);
    EXPECT_TRUE (recorder.getAreas().isEmpty()) << recorder.getAreas().getBounds().toString();

    rig.feed (whiteNoise (4 * slice, 0.3f, 3), {});
    ASSERT_FALSE (recorder.getAreas().isEmpty());

    for (const auto& area : recorder.getAreas())
        EXPECT_EQ (area.getWidth(), rig.analyzer.getWidth()) << area.toString();
}

// Between two published frames a tick moves only the readout, and in fullscale band mode the bar
// hanging from the top; it repaints only their areas (the bar's is the whole width above the
// deeper of its old and new depths). Repainting just those areas over the
// picture before must give exactly the picture a full paint gives, at every scale.
TEST (SpectrumAnalyzer, ATickBetweenFramesRepaintsOnlyWhatMovedAndMakesTheSamePixelsAsAFullPaint)
{
    const auto background = Sunderix::Palette::background;

    struct Case
    {
        const char* name;
        float bandMode; // 0 Spectral, 1 Fullscale
        float scale;
    };

    for (const auto& c : {Case{"spectral bands", 0.0f, 1.0f}, Case{"spectral bands", 0.0f, 1.5f}, Case{"fullscale bands", 1.0f, 1.0f}, Case{"fullscale bands", 1.0f, 1.5f}, Case{"fullscale bands", 1.0f, 0.75f}})
    {
        AnalyzerRig rig (2);
        rig.set ("input0_bandMode", c.bandMode);
        rig.set ("input0_releaseTime", 1000.0f); // a release that outlasts a few frames
        rig.feed (whiteNoise (6 * slice, 0.3f, 1), whiteNoise (6 * slice, 0.5f, 2));

        // The sidechain falls silent and, after the hold, the ducking releases. Once the analyser
        // has taken in a frame, a little more of the release moves the readout (and the fullscale
        // bar) without publishing another frame.
        const auto silence = [&rig]
        { rig.harness.render (constant (256, 0.0f), constant (256, 0.0f), constant (256, 0.0f), {256}); };
        auto& exchange = rig.harness.processor.getSpectrumExchange();

        for (int i = 0; i < 24; ++i)
            silence();

        for (const auto frames = exchange.frameCounter.load(); exchange.frameCounter.load() == frames;)
            silence();

        tick (rig.analyzer);
        const auto frames = exchange.frameCounter.load();
        const auto barDepth = exchange.inputDuckingDepth[0].load();
        silence();
        ASSERT_EQ (exchange.frameCounter.load(), frames) << c.name;

        if (c.bandMode > 0.5f)
        {
            EXPECT_NE (exchange.inputDuckingDepth[0].load(), barDepth) << "the bar moves";
        }

        auto picture = renderOver (rig.analyzer, background, c.scale);

        const auto areas = areasOfOneTick (rig.analyzer);
        ASSERT_FALSE (areas.isEmpty()) << c.name << ": the tick moved nothing";
        EXPECT_LT (pixelsIn (areas), rig.analyzer.getWidth() * rig.analyzer.getHeight() / 2) << c.name << ": " << areas.getBounds().toString();

        repaintAreas (picture, rig.analyzer, areas, background, c.scale);
        EXPECT_EQ (differingPixels (picture, renderOver (rig.analyzer, background, c.scale)), 0) << c.name << " at " << c.scale;
    }
}

// A new frame moves both curves across the whole width, but each only through the rows between
// its old and new heights; the analyser repaints those rows, and the picture it leaves must be
// exactly the one a full paint gives: frame after frame, in both band modes, at every scale and
// at widths other than the window's.
TEST (SpectrumAnalyzer, ANewFrameRepaintsOnlyTheRowsItsCurvesMovedThroughAndMakesTheSamePixelsAsAFullPaint)
{
    const auto background = Sunderix::Palette::background;

    struct Case
    {
        const char* name;
        float bandMode; // 0 Spectral, 1 Fullscale
        float scale;
        int width;
    };

    for (const auto& c : {Case{"spectral bands", 0.0f, 1.0f, 732}, Case{"spectral bands", 0.0f, 1.5f, 732}, Case{"spectral bands", 0.0f, 0.75f, 731}, Case{"fullscale bands", 1.0f, 1.0f, 733}, Case{"fullscale bands", 1.0f, 1.5f, 732}})
    {
        AnalyzerRig rig (2);
        rig.analyzer.setSize (c.width, 325);
        rig.set ("input0_bandMode", c.bandMode);
        rig.set ("input0_hpEnabled", 1.0f);
        // A quiet noise bed under a kick-like burst: the bed's spectrum wanders low in the display,
        // the sidechain's comes and goes.
        const auto bed = whiteNoise (16 * slice, 0.002f, 5);
        auto kick = sine (16 * slice, 70.0, 48000.0, 0.8f);

        for (size_t i = 0; i < kick.size(); ++i)
            kick[i] *= (i / 6000) % 2 == 0 ? 1.0f : 0.0f;

        rig.feed (Signal (bed.begin(), bed.begin() + 4 * slice), Signal (kick.begin(), kick.begin() + 4 * slice));
        auto partialFrames = 0;

        for (int frame = 4; frame < 16; ++frame)
        {
            auto picture = renderOver (rig.analyzer, background, c.scale);
            const auto from = bed.begin() + frame * slice;
            const Signal part (from, from + slice);
            rig.harness.render (part, part, Signal (kick.begin() + frame * slice, kick.begin() + (frame + 1) * slice), {512});

            const auto areas = areasOfOneTick (rig.analyzer);
            ASSERT_FALSE (areas.isEmpty()) << c.name << ", frame " << frame;
            partialFrames += pixelsIn (areas) < rig.analyzer.getWidth() * rig.analyzer.getHeight() ? 1 : 0;

            repaintAreas (picture, rig.analyzer, areas, background, c.scale);
            ASSERT_EQ (differingPixels (picture, renderOver (rig.analyzer, background, c.scale)), 0) << c.name << " at " << c.scale << ", frame " << frame;
        }

        EXPECT_GE (partialFrames, 6) << c.name << ": most new frames leave some rows as they were";
    }
}

// A repaint right after a tick draws the curves the tick computed; one that comes when something
// else has changed since (the input switched off, with no tick yet) must draw what is now true.
TEST (SpectrumAnalyzer, APaintBetweenTicksDrawsWhatIsTrueNow)
{
    AnalyzerRig rig (2);
    rig.set ("input0_bandMode", 0.0f);
    rig.feed (whiteNoise (6 * slice, 0.3f, 1), sine (6 * slice, 200.0, 48000.0, 0.5f));

    const auto sidechainStrokePixels = [&rig]
    {
        const auto image = renderComponent (rig.analyzer);
        auto count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += isSidechainStroke (image.getPixelAt (x, y)) ? 1 : 0;

        return count;
    };

    ASSERT_GT (sidechainStrokePixels(), 100);
    rig.set ("input0_enabled", 0.0f);
    EXPECT_EQ (sidechainStrokePixels(), 0);
}
