/*
 * Draws the render plot into a software ARGB image: a title row with a legend, then a plot area
 * split 60/40 into a level panel above and a gain reduction panel below, which share one time
 * axis. The geometry comes from fixed margins. Bucket b maps to the centre of its slice of the
 * width, levels are clamped to 0..-60 dBFS, and reduction to 0..range, where range is chosen from
 * the caption's peak. Level paths are built bucket by bucket from the LevelTrace, and reduction is
 * filled only over runs of buckets that have a value. getColumnCount uses the same margins, so a
 * trace sized by it has one bucket per pixel column.
 */
#include "render/RenderPlot.h"

#include "controls/Palette.h"

#include <cmath>

namespace Sunderix
{
namespace
{
// Fixed margins around the plot area, shared by getColumnCount and draw so the bucket count and
// column count agree.
constexpr int marginLeft = 64;
constexpr int marginRight = 20;
constexpr int marginTop = 48;
constexpr int marginBottom = 40;
constexpr int panelGap = 20;
// The level scale; values outside it are clamped, so silence lies along the panel's bottom edge
// rather than below it.
constexpr float levelTopDb = 0.0f;
constexpr float levelBottomDb = -60.0f;

juce::Font makeFont (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::String formatReduction (float db)
{
    // Anything at or above LevelTrace::maximumReductionDb, the ceiling measureReduction clamps to,
    // is printed as full silence instead of a number.
    return db >= LevelTrace::maximumReductionDb ? juce::String ("full (silent)") : juce::String (db, 1) + " dB";
}

/** A tick spacing from the 1-2-5 series that gives at most maxTicks ticks over span. */
double niceStep (double span, int maxTicks)
{
    // The decade is the power of ten at or below raw, so the factor 10 always reaches raw and the
    // fallback after the loop is not reached; e.g. span 10 s with 12 ticks gives raw 0.833 and
    // decade 0.1, and the first factor to reach 0.833 is 10, so the step is 1.0. jmax keeps log10
    // off zero when the span is 0.
    const auto raw = span / juce::jmax (1, maxTicks);
    const auto decade = std::pow (10.0, std::floor (std::log10 (juce::jmax (raw, 1.0e-6))));

    for (auto factor : {1.0, 2.0, 5.0, 10.0})
        if (decade * factor >= raw)
            return decade * factor;

    return decade * 10.0;
}

juce::String formatSeconds (double seconds, double step)
{
    // Shows just enough decimals for the step: 2 s gives "4", 0.2 s gives "0.4", 0.05 s gives
    // "0.15".
    const auto decimals = step >= 1.0 ? 0 : (step >= 0.1 ? 1 : (step >= 0.01 ? 2 : 3));
    return juce::String (seconds, decimals);
}

void drawVerticalText (juce::Graphics& g, const juce::String& text, float centreX, float centreY, float fontHeight)
{
    // The rotation of -pi/2 about the centre makes the text read bottom to top; the saved state
    // removes it again when this returns.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centreX, centreY));
    g.setFont (makeFont (fontHeight, false));
    g.drawText (text, juce::Rectangle<float> (centreX - 100.0f, centreY - fontHeight, 200.0f, fontHeight * 2.0f), juce::Justification::centred);
}

/** The gain reduction scale: the smallest of 6, 12, 24, 48 dB that holds the peak. */
float reductionRange (float peakDb)
{
    // Picks the smallest scale that fits: a peak of 7 dB gives 12, and anything above 24 gives 48,
    // even past 48, where yOfReduction clamps the values to the bottom edge.
    for (auto range : {6.0f, 12.0f, 24.0f})
        if (peakDb <= range)
            return range;

    return 48.0f;
}

void drawPanelFrame (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (Palette::surface);
    g.fillRect (area);
    g.setColour (Palette::textSecondary.withAlpha (0.5f));
    g.drawRect (area, 1.0f);
}

void drawLegendEntry (juce::Graphics& g, float& x, float y, juce::Colour colour, const juce::String& text, float fontHeight)
{
    // Draws a short swatch and its label, then moves x past them, so consecutive calls lay the
    // legend out from left to right.
    g.setColour (colour);
    g.fillRoundedRectangle (x, y + fontHeight * 0.5f - 2.0f, 18.0f, 4.0f, 2.0f);
    x += 24.0f;
    const auto font = makeFont (fontHeight, false);
    g.setFont (font);
    g.setColour (Palette::textPrimary);
    const auto textWidth = (float) font.getStringWidth (text);
    g.drawText (text, juce::Rectangle<float> (x, y, textWidth + 2.0f, fontHeight + 2.0f), juce::Justification::centredLeft);
    x += textWidth + 18.0f;
}
} // namespace

int RenderPlot::getColumnCount (int imageWidth) noexcept
{
    // For a 1200-pixel image this is 1200 - 64 - 20 = 1116 columns; jmax keeps a trace at least
    // one bucket long for very narrow widths.
    return juce::jmax (1, imageWidth - marginLeft - marginRight);
}

juce::Image RenderPlot::draw (const LevelTrace& trace, double sampleRate, float outputGainDb, const Captions& captions, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (Palette::background);

    const auto smallFont = 11.0f;
    // For the default 1200x500 image the inner area is 1116 by 412 pixels.
    const auto inner = juce::Rectangle<float> ((float) marginLeft, (float) marginTop, (float) (width - marginLeft - marginRight), (float) (height - marginTop - marginBottom));
    // For the default size the level panel gets floor((412 - 20) * 0.6) = 235 pixels, and the
    // reduction panel the remaining 412 - 235 - 20 = 157.
    const auto levelHeight = std::floor ((inner.getHeight() - (float) panelGap) * 0.6f);
    const auto levelArea = inner.withHeight (levelHeight);
    const auto reductionArea = inner.withTrimmedTop (levelHeight + (float) panelGap);

    // Title, subtitle and legend.
    g.setColour (Palette::textPrimary);
    g.setFont (makeFont (14.0f, true));
    g.drawText (captions.title, juce::Rectangle<float> (12.0f, 6.0f, (float) width - 24.0f, 18.0f), juce::Justification::centredLeft, true);
    g.setColour (Palette::textSecondary);
    g.setFont (makeFont (smallFont, false));
    g.drawText (captions.subtitle, juce::Rectangle<float> (12.0f, 25.0f, (float) width * 0.5f, 14.0f), juce::Justification::centredLeft, true);

    {
        auto x = (float) width * 0.5f;
        drawLegendEntry (g, x, 25.0f, Palette::accentMuted, "Main in", smallFont);
        drawLegendEntry (g, x, 25.0f, Palette::accent, "Output", smallFont);
        drawLegendEntry (g, x, 25.0f, Palette::textPrimary.withAlpha (0.55f), "Sidechain", smallFont);
        drawLegendEntry (g, x, 25.0f, Palette::meterHeavy, "Gain reduction", smallFont);
    }

    drawPanelFrame (g, levelArea);
    drawPanelFrame (g, reductionArea);

    const auto totalSeconds = (double) trace.getTotalSamples() / sampleRate;
    const auto numBuckets = trace.getNumBuckets();
    auto xOfBucket = [&] (int bucket)
    { return inner.getX() + ((float) bucket + 0.5f) * inner.getWidth() / (float) numBuckets; };
    auto yOfLevel = [&] (float db)
    {
        const auto clamped = juce::jlimit (levelBottomDb, levelTopDb, db);
        // 0 dBFS maps to the panel's top and -60 to its bottom.
        return juce::jmap (clamped, levelTopDb, levelBottomDb, levelArea.getY(), levelArea.getBottom());
    };

    const auto range = reductionRange (captions.peakReductionDb);
    auto yOfReduction = [&] (float reductionDb)
    { return juce::jmap (juce::jlimit (0.0f, range, reductionDb), 0.0f, range, reductionArea.getY(), reductionArea.getBottom()); };

    // Grid and value axes.
    g.setFont (makeFont (smallFont, false));

    // Grid lines every 12 dB from 0 down to -60, six in all.
    for (auto db = levelTopDb; db >= levelBottomDb; db -= 12.0f)
    {
        const auto y = yOfLevel (db);
        g.setColour (Palette::surfaceRaised);
        g.drawHorizontalLine ((int) y, levelArea.getX(), levelArea.getRight());
        g.setColour (Palette::textSecondary);
        g.drawText (juce::String ((int) db), juce::Rectangle<float> (levelArea.getX() - 40.0f, y - 7.0f, 34.0f, 14.0f), juce::Justification::centredRight);
    }

    for (int tick = 0; tick <= 4; ++tick)
    {
        // Five ticks at quarters of the range; for range 6 the labels are "0", "-1.5", "-3",
        // "-4.5" and "-6", and only fractional values under 10 get one decimal.
        const auto db = range * (float) tick / 4.0f;
        const auto y = yOfReduction (db);
        g.setColour (Palette::surfaceRaised);
        g.drawHorizontalLine ((int) y, reductionArea.getX(), reductionArea.getRight());
        g.setColour (Palette::textSecondary);
        g.drawText (db == 0.0f ? juce::String ("0") : "-" + juce::String (db, db < 10.0f && std::floor (db) != db ? 1 : 0),
                    juce::Rectangle<float> (reductionArea.getX() - 40.0f, y - 7.0f, 34.0f, 14.0f),
                    juce::Justification::centredRight);
    }

    g.setColour (Palette::textSecondary);
    drawVerticalText (g, "Level (dBFS)", 14.0f, levelArea.getCentreY(), smallFont);
    drawVerticalText (g, "Gain reduction (dB)", 14.0f, reductionArea.getCentreY(), smallFont);

    // Time axis, shared by both panels.
    const auto step = niceStep (totalSeconds, juce::jmax (2, (int) (inner.getWidth() / 90.0f)));

    // The small tolerance keeps a tick that lands exactly on the end from being dropped by
    // rounding in the repeated additions of step.
    for (auto t = 0.0; t <= totalSeconds + step * 1.0e-6; t += step)
    {
        // Ticks map time linearly over the full width, from the area's left edge to its right
        // edge, while bucket points sit half a bucket in from those edges.
        const auto x = inner.getX() + (float) (t / totalSeconds) * inner.getWidth();
        g.setColour (Palette::surfaceRaised);
        g.drawVerticalLine ((int) x, levelArea.getY(), levelArea.getBottom());
        g.drawVerticalLine ((int) x, reductionArea.getY(), reductionArea.getBottom());
        g.setColour (Palette::textSecondary);
        g.drawText (formatSeconds (t, step), juce::Rectangle<float> (x - 30.0f, inner.getBottom() + 4.0f, 60.0f, 14.0f), juce::Justification::centred);
    }

    g.drawText ("Time (s)", juce::Rectangle<float> (inner.getCentreX() - 60.0f, inner.getBottom() + 20.0f, 120.0f, 14.0f), juce::Justification::centred);

    // Levels: the main input as a filled area, the sidechain and the output as lines on top.
    auto levelPath = [&] (LevelTrace::Signal signal)
    {
        juce::Path path;

        for (int b = 0; b < numBuckets; ++b)
        {
            const auto point = juce::Point<float> (xOfBucket (b), yOfLevel (trace.getLevelDb (signal, b)));

            if (b == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }

        return path;
    };

    {
        juce::Graphics::ScopedSaveState saved (g);
        // The clip keeps strokes and the fill inside the level panel's frame.
        g.reduceClipRegion (levelArea.toNearestInt());

        auto mainPath = levelPath (LevelTrace::Signal::main);
        // A copy of the main line closed down to the panel's bottom gives the filled area, while
        // the line itself is stroked on top of it.
        auto mainArea = mainPath;
        mainArea.lineTo (xOfBucket (numBuckets - 1), levelArea.getBottom());
        mainArea.lineTo (xOfBucket (0), levelArea.getBottom());
        mainArea.closeSubPath();
        g.setColour (Palette::accentMuted.withAlpha (0.3f));
        g.fillPath (mainArea);
        g.setColour (Palette::accentMuted);
        g.strokePath (mainPath, juce::PathStrokeType (1.0f));

        g.setColour (Palette::textPrimary.withAlpha (0.55f));
        g.strokePath (levelPath (LevelTrace::Signal::sidechain), juce::PathStrokeType (1.0f));

        g.setColour (Palette::accent);
        // The output is drawn last and thickest, so it stays visible over the main input and the
        // sidechain.
        g.strokePath (levelPath (LevelTrace::Signal::output), juce::PathStrokeType (1.5f));
    }

    // Gain reduction hangs from the top, coloured like the meter: cyan when light, pink when heavy.
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (reductionArea.toNearestInt());

        // area collects closed regions that start at the panel's top, follow the reduction values
        // and return to the top; edge is only the lower outline, stroked separately so that the
        // closing lines are not outlined.
        juce::Path area, edge;
        auto runStart = -1;

        auto closeRun = [&] (int endBucket)
        {
            // Does nothing when no run is open, so a row of buckets without a value closes at most
            // one run.
            if (runStart < 0)
                return;

            area.lineTo (xOfBucket (endBucket), reductionArea.getY());
            area.closeSubPath();
            runStart = -1;
        };

        for (int b = 0; b < numBuckets; ++b)
        {
            const auto reduction = trace.getReductionDb (b, outputGainDb);

            if (!reduction.has_value())
            {
                // A bucket without a value ends the current run at the previous bucket's x,
                // leaving a gap in the plot instead of drawing a false 0 dB.
                closeRun (b - 1);
                continue;
            }

            const auto point = juce::Point<float> (xOfBucket (b), yOfReduction (*reduction));

            if (runStart < 0)
            {
                runStart = b;
                area.startNewSubPath (point.withY (reductionArea.getY()));
                edge.startNewSubPath (point);
            }
            else
            {
                edge.lineTo (point);
            }

            area.lineTo (point);
        }

        // Closes a run that reaches the last bucket, which the loop itself never closes.
        closeRun (numBuckets - 1);

        // The gradient runs from top to bottom, so the deeper the reduction reaches, the heavier
        // its colour.
        g.setGradientFill (juce::ColourGradient (Palette::meterLight.withAlpha (0.55f), 0.0f, reductionArea.getY(), Palette::meterHeavy.withAlpha (0.75f), 0.0f, reductionArea.getBottom(), false));
        g.fillPath (area);
        g.setColour (Palette::meterHeavy);
        g.strokePath (edge, juce::PathStrokeType (1.2f));
    }

    g.setColour (Palette::textPrimary);
    g.setFont (makeFont (smallFont, false));
    g.drawText ("peak " + formatReduction (captions.peakReductionDb) + ", mean " + formatReduction (captions.meanReductionDb),
                reductionArea.reduced (8.0f, 4.0f),
                juce::Justification::bottomRight);

    return image;
}

bool RenderPlot::writePng (const juce::Image& image, const juce::File& file)
{
    // juce::FileOutputStream appends to an existing file, so the position is reset and the file
    // truncated to keep an older, longer PNG from leaving stale bytes at the end.
    juce::FileOutputStream stream (file);

    if (!stream.openedOk() || !stream.setPosition (0) || !stream.truncate().wasOk())
        return false;

    juce::PNGImageFormat png;
    // The flush comes before the status check, so a failure while writing the buffered data is
    // still reported as false.
    return png.writeImageToStream (image, stream) && (stream.flush(), stream.getStatus().wasOk());
}

} // namespace Sunderix
