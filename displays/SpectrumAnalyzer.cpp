#include "displays/SpectrumAnalyzer.h"

#include "controls/FontOptions.h"
#include "controls/Palette.h"
#include "displays/FrequencyAxis.h"
#include "displays/ReusedStroke.h"
#include "model/TransformSize.h"

#include <algorithm>

namespace Sunderix
{
namespace
{
/** Catmull-Rom through four neighbouring points at t between p1 and p2. */
float catmullRom (float p0, float p1, float p2, float p3, float t) noexcept
{
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t + (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t * t * t);
}

/** Levels are drawn doubled; what falls below the axis floor is silence. */
float displayPoint (float value) noexcept
{
    const auto doubled = 2.0f * value;
    return doubled < 1.8e-5f ? 0.0f : doubled;
}

constexpr float lowBinsLimitHz = 300.0f;
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
{
    addAndMakeVisible (overlay);

    // It fills its bounds with the window's background before its own rounded panel (the window
    // has nothing else beneath it), so a repaint of the analyser need not repaint the window.
    setOpaque (true);
    startTimer (16);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    stopTimer();
}

void SpectrumAnalyzer::setParameterState (const ParameterReferences* newParameters)
{
    parameters = newParameters;
    attachParameters();
}

void SpectrumAnalyzer::setInputIndex (int newIndex)
{
    if (newIndex == inputIndex)
        return;

    inputIndex = newIndex;
    spectra.clearSidechain();
    attachParameters();
}

void SpectrumAnalyzer::attachParameters()
{
    // An input without parameters (any index but 0) leaves the filter controls unattached.
    overlay.setParameters (shownParameters());
    gestures.setParameters (shownParameters());
}

float SpectrumAnalyzer::valueOf (ParameterKey key) const noexcept
{
    const auto* shown = shownParameters();
    return shown != nullptr ? shown->get (key) : 0.0f;
}

void SpectrumAnalyzer::refreshFilterState() noexcept
{
    if (parameters == nullptr)
        return;

    filters.hpEnabled = valueOf (ParameterKey::hpEnabled) > 0.5f;
    filters.lpEnabled = valueOf (ParameterKey::lpEnabled) > 0.5f;
    filters.hpFreq = valueOf (ParameterKey::hpFreq);
    filters.lpFreq = valueOf (ParameterKey::lpFreq);
    filters.hpSlope = (int) valueOf (ParameterKey::hpSlope);
    filters.lpSlope = (int) valueOf (ParameterKey::lpSlope);
}

void SpectrumAnalyzer::timerCallback()
{
    if (exchange == nullptr)
        return;

    if (spectra.update (*exchange, inputIndex))
    {
        duckingDisplay = smoothToward (duckingDisplay, exchange->duckingDepth.load(), 0.2f, 0.15f);
        refreshFilterState();
    }

    const auto picture = currentPicture();
    const auto curvesMayMove = picture.spectraVersion != shownPicture.spectraVersion || !(picture.filters == shownPicture.filters)
                               || picture.bandMode != shownPicture.bandMode || picture.inputOn != shownPicture.inputOn
                               || shownCurves.width != getWidth() || shownCurves.height != getHeight();

    if (curvesMayMove)
        computeCurves (tickCurves, isSidechainCurveShown (picture.bandMode, picture.inputOn));

    repaintChangesFrom (shownPicture, picture);
    shownPicture = picture;

    if (curvesMayMove)
        std::swap (shownCurves, tickCurves);
}

SpectrumAnalyzer::Picture SpectrumAnalyzer::currentPicture() const
{
    // What paint reads, read the same way.
    Picture picture;
    const auto connected = exchange != nullptr && parameters != nullptr;
    picture.spectraVersion = spectra.getPictureVersion();
    picture.filters = filters;
    picture.bandMode = connected && inputIndex == 0 ? exchange->inputBandMode[0].load() : BandMode::spectral;
    picture.inputOn = connected && valueOf (ParameterKey::enabled) > 0.5f;
    picture.barDepth = picture.bandMode == BandMode::fullscale && picture.inputOn && inputIndex == 0 ? exchange->inputDuckingDepth[0].load() : 0.0f;
    // The readout shows the smoothed depth to a tenth of a decibel: most ticks that move the
    // depth leave its text and colour as they were.
    picture.readoutText = readoutText();
    picture.readoutAccented = isReadoutAccented();
    return picture;
}

void SpectrumAnalyzer::repaintChangesFrom (const Picture& before, const Picture& after)
{
    if (!(before.filters == after.filters) || before.bandMode != after.bandMode || before.inputOn != after.inputOn)
    {
        repaint();
        return;
    }

    // A new frame moves the curves, the readout and, in fullscale band mode, the bar; nothing
    // else. Each area is whole rows: the software renderer blends the pixel where a clip starts
    // inside a row a shade differently from the same pixel inside a run (along a half-covered
    // horizontal edge, say), so only whole rows repaint exactly the pixels a full paint gives.
    juce::RectangleList<int> areas;

    if (before.spectraVersion != after.spectraVersion)
        addMovedCurveRows (areas);

    if (before.readoutText != after.readoutText || before.readoutAccented != after.readoutAccented)
    {
        const auto box = readoutBox ((float) getWidth(), (float) getHeight()).expanded (4.0f, 2.0f).getSmallestIntegerContainer().expanded (1);
        areas.add ({0, box.getY(), getWidth(), box.getHeight()});
    }

    if (before.barDepth != after.barDepth)
        areas.add (barArea (juce::jmax (before.barDepth, after.barDepth)));

    for (const auto& area : areas)
        repaint (area);
}

void SpectrumAnalyzer::addMovedCurveRows (juce::RectangleList<int>& areas)
{
    const auto& before = shownCurves;
    const auto& after = tickCurves;

    // A curve that appears or disappears, or a new size, changes everything.
    if (before.width != after.width || before.height != after.height || before.sidechain.size() != after.sidechain.size()
        || before.output.size() != after.output.size())
    {
        areas.add (getLocalBounds());
        return;
    }

    // The rows a moved curve changes: in each column, those between the old and new heights of
    // its segment to the next column, widened by the stroke and its anti-aliasing. Counted as
    // the starts and ends of those spans, so that a frame costs one pass over the columns.
    constexpr int margin = 3;
    const auto height = after.height;
    rowSpans.assign ((size_t) height + 1, 0);

    auto mark = [this, height] (float top, float bottom)
    {
        ++rowSpans[(size_t) juce::jlimit (0, height, (int) std::floor (top) - margin)];
        --rowSpans[(size_t) juce::jlimit (0, height, (int) std::ceil (bottom) + margin + 1)];
    };

    auto markMoves = [&mark, height] (const std::vector<float>& was, const std::vector<float>& is, bool hangsFromTop)
    {
        const auto numColumns = is.size();

        for (size_t x = 0; x < numColumns; ++x)
        {
            const auto next = juce::jmin (x + 1, numColumns - 1);

            if (was[x] != is[x] || was[next] != is[next])
                mark (juce::jmin (was[x], is[x], juce::jmin (was[next], is[next])), juce::jmax (was[x], is[x], juce::jmax (was[next], is[next])));
        }

        // The fill's last edge runs from the last column's point to the corner of its side.
        if (numColumns > 0 && was.back() != is.back())
        {
            if (hangsFromTop)
                mark (0.0f, juce::jmax (was.back(), is.back()));
            else
                mark (juce::jmin (was.back(), is.back()), (float) height);
        }
    };

    markMoves (before.sidechain, after.sidechain, true);
    markMoves (before.output, after.output, false);

    // A gap of a few rows is repainted too: one area costs the renderer less than two.
    constexpr int smallestGap = 8;
    auto count = 0, start = -1, end = -1;

    for (int y = 0; y < height; ++y)
    {
        count += rowSpans[(size_t) y];

        if (count <= 0)
            continue;

        if (start >= 0 && y - end > smallestGap)
        {
            areas.add ({0, start, getWidth(), end - start});
            start = -1;
        }

        if (start < 0)
            start = y;

        end = y + 1;
    }

    if (start >= 0)
        areas.add ({0, start, getWidth(), end - start});
}

juce::Rectangle<float> SpectrumAnalyzer::readoutBox (float width, float height) const noexcept
{
    const auto innerWidth = juce::jmax (width - 16.0f, 0.0f), innerHeight = juce::jmax (height - 16.0f, 0.0f);
    const auto bw = juce::jmin (60.0f, innerWidth), bh = juce::jmin (20.0f, innerHeight);
    return {innerWidth + 8.0f - bw, innerHeight + 8.0f - bh, bw, bh};
}

juce::String SpectrumAnalyzer::readoutText() const
{
    // Formatted once per depth: the ticks between frames, and the repaints, reuse the text.
    if (duckingDisplay != readoutDepth || readout.isEmpty())
    {
        readoutDepth = duckingDisplay;
        readout = juce::String (duckingReadoutDb (duckingDisplay), 1) + " dB";
    }

    return readout;
}

bool SpectrumAnalyzer::isReadoutAccented() const noexcept
{
    return duckingReadoutDb (duckingDisplay) > 0.5f;
}

juce::Rectangle<int> SpectrumAnalyzer::barArea (float depth) const noexcept
{
    // The bar's gradient down to its depth and the one-pixel line at its whole-pixel edge.
    const auto h = juce::jmin (1.0f, depth) * (float) getHeight();
    return {0, 0, getWidth(), (int) std::ceil (h) + 2};
}

void SpectrumAnalyzer::resized()
{
    overlay.setBounds (getLocalBounds());
}

//==============================================================================
void SpectrumAnalyzer::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto bounds = getLocalBounds().toFloat();

    staticLayers.paint (g, getBounds(), [bounds] (juce::Graphics& layers)
                        {
        layers.fillAll (Palette::background);
        layers.setColour (Palette::background);
        layers.fillRoundedRectangle (bounds, 6.0f); });

    const auto connected = exchange != nullptr && parameters != nullptr;
    const auto bandMode = connected && inputIndex == 0 ? exchange->inputBandMode[0].load() : BandMode::spectral;
    const auto inputOn = connected && valueOf (ParameterKey::enabled) > 0.5f;

    if (bandMode == BandMode::fullscale && inputOn)
        paintSidechainBar (g, shownPicture.barDepth, width, height);

    // A repaint after a tick draws the heights the tick computed to find what moved; any other
    // paint computes them the same way.
    const auto ticked = shownCurves.width == getWidth() && shownCurves.height == getHeight()
                        && shownPicture.spectraVersion == spectra.getPictureVersion() && shownPicture.filters == filters
                        && shownPicture.bandMode == bandMode && shownPicture.inputOn == inputOn;

    if (!ticked)
        computeCurves (paintedCurves, isSidechainCurveShown (bandMode, inputOn));

    const auto& curves = ticked ? shownCurves : paintedCurves;

    if (!curves.sidechain.empty())
        paintCurve (g, curves.sidechain, width, 0.0f, Palette::withAlphaByte (Palette::accentMuted, 0x40), Palette::withAlphaByte (Palette::accentMuted, 0xE6));

    if (!curves.output.empty())
        paintCurve (g, curves.output, width, height, Palette::withAlphaByte (Palette::accent, 0x33), Palette::accent);

    // The filters, the buttons and the frame are the overlay's, painted over this.
    paintReadout (g, width, height);
}

void SpectrumAnalyzer::paintSidechainBar (juce::Graphics& g, float depth, float width, float height) const
{
    if (depth <= 0.001f)
        return;

    // In "Fullscale" band mode there is no per-bin picture: the depth itself hangs from the top.
    const auto h = juce::jmin (1.0f, depth) * height;
    g.setGradientFill (juce::ColourGradient (Palette::withAlphaByte (Palette::accentMuted, 0x26), 0.0f, 0.0f, Palette::withAlphaByte (Palette::accentMuted, 0x00), 0.0f, h, false));
    g.fillRect (0.0f, 0.0f, width, h);

    if (width > 0.0f)
    {
        g.setColour (Palette::withAlphaByte (Palette::accentMuted, 0x80));
        g.fillRect (0.0f, (float) (int) h, width, 1.0f);
    }
}

void SpectrumAnalyzer::prepareColumns (int numColumns)
{
    const auto sampleRate = spectra.getBandSampleRate();

    if ((int) columns.size() == numColumns && columnsSampleRate == sampleRate)
        return;

    columns.resize ((size_t) numColumns);
    columnsSampleRate = sampleRate;
    const auto binWidth = sampleRate / (float) transformSize;

    for (int x = 0; x < numColumns; ++x)
    {
        auto& column = columns[(size_t) x];
        column.frequency = FrequencyAxis::xToFrequency ((float) x, (float) getWidth());
        column.lowBins = column.frequency < lowBinsLimitHz && sampleRate > 0.0f;
        column.position = column.lowBins ? column.frequency / binWidth
                                         : FrequencyAxis::frequencyToPosition (column.frequency) * (float) (AnalyzerSpectra::numBands - 1);
    }
}

float SpectrumAnalyzer::filterWeight (float frequency) const noexcept
{
    // The display shows a second-order shape whatever slope the filters run at.
    auto weight = 1.0f;

    if (filters.hpEnabled)
    {
        const auto r2 = (frequency / filters.hpFreq) * (frequency / filters.hpFreq);
        weight *= std::sqrt (r2 * r2 / (r2 * r2 + 1.0f));
    }

    if (filters.lpEnabled)
    {
        const auto r2 = (frequency / filters.lpFreq) * (frequency / filters.lpFreq);
        weight *= std::sqrt (1.0f / (r2 * r2 + 1.0f));
    }

    return weight;
}

bool SpectrumAnalyzer::isSidechainCurveShown (BandMode bandMode, bool inputOn) const noexcept
{
    const auto live = exchange != nullptr && spectra.getBandSampleRate() > 0.0f;
    return bandMode != BandMode::fullscale && live && inputOn && spectra.getSidechainScale() > 1.0e-4f;
}

void SpectrumAnalyzer::computeCurves (Curves& curves, bool sidechainShown)
{
    const auto live = exchange != nullptr && spectra.getBandSampleRate() > 0.0f;
    const auto numColumns = getWidth();
    const auto height = (float) getHeight();
    curves.width = getWidth();
    curves.height = getHeight();
    curves.sidechain.clear();
    curves.output.clear();
    prepareColumns (numColumns);
    constexpr int lastLow = AnalyzerSpectra::numLowBins - 1, lastBand = AnalyzerSpectra::numBands - 1;

    if (sidechainShown)
    {
        const auto& bands = spectra.getSidechainBands();
        const auto& lowBins = spectra.getSidechainLowBins();
        const auto gain = spectra.getSidechainScale() * 3.0f;
        curves.sidechain.resize ((size_t) numColumns);

        for (int x = 0; x < numColumns; ++x)
        {
            const auto& column = columns[(size_t) x];
            const auto last = column.lowBins ? lastLow : lastBand;
            const auto* values = column.lowBins ? lowBins.data() : bands.data();
            const auto i = juce::jlimit (0, last, (int) column.position);
            const auto t = column.position - (float) i;
            const auto v = ((1.0f - t) * values[i] + t * values[juce::jmin (i + 1, last)]) * gain * filterWeight (column.frequency);
            curves.sidechain[(size_t) x] = FrequencyAxis::levelToHeightFraction (v) * height;
        }
    }

    if (live)
    {
        const auto& bands = spectra.getOutputBands();
        const auto& lowBins = spectra.getOutputLowBins();
        curves.output.resize ((size_t) numColumns);

        for (int x = 0; x < numColumns; ++x)
        {
            const auto& column = columns[(size_t) x];
            const auto last = column.lowBins ? lastLow : lastBand;
            const auto* values = column.lowBins ? lowBins.data() : bands.data();
            const auto i0 = (int) std::floor (column.position);
            const auto t = column.position - (float) i0;
            auto at = [values, last] (int i)
            { return displayPoint (values[juce::jlimit (0, last, i)]); };
            const auto v = juce::jmax (0.0f, catmullRom (at (juce::jmax (i0 - 1, 0)), at (i0), at (i0 + 1), at (juce::jmin (i0 + 2, last)), t));
            curves.output[(size_t) x] = (1.0f - FrequencyAxis::levelToHeightFraction (v)) * height;
        }
    }
}

void SpectrumAnalyzer::paintCurve (juce::Graphics& g, const std::vector<float>& heights, float width, float baseline, juce::Colour fill, juce::Colour stroke)
{
    // The area between the curve and its baseline (the top for the sidechain, the bottom for the
    // output) is filled, and the curve stroked over it.
    const auto numColumns = (int) heights.size();
    fillPath.clear();
    strokePath.clear();
    fillPath.preallocateSpace (3 * numColumns + 8);
    strokePath.preallocateSpace (3 * numColumns + 4);
    fillPath.startNewSubPath (0.0f, baseline);

    for (int x = 0; x < numColumns; ++x)
    {
        const auto y = heights[(size_t) x];
        fillPath.lineTo ((float) x, y);

        if (x == 0)
            strokePath.startNewSubPath ((float) x, y);
        else
            strokePath.lineTo ((float) x, y);
    }

    fillPath.lineTo (width, baseline);
    fillPath.closeSubPath();

    g.setColour (fill);
    g.fillPath (fillPath);
    g.setColour (stroke);
    strokePathReusing (g, strokeOutline, strokePath, juce::PathStrokeType (1.5f, juce::PathStrokeType::beveled));
}

void SpectrumAnalyzer::paintReadout (juce::Graphics& g, float width, float height) const
{
    const auto box = readoutBox (width, height);
    const auto x = box.getX(), y = box.getY(), bw = box.getWidth(), bh = box.getHeight();

    g.setColour (Palette::withAlphaByte (Palette::surface, 0x66));
    g.fillRoundedRectangle (x - 4.0f, y - 2.0f, bw + 8.0f, bh + 4.0f, 4.0f);
    g.setColour (isReadoutAccented() ? Palette::withAlphaByte (Palette::accent, 0xE6) : Palette::withAlphaByte (Palette::textPrimary, 0xB2));
    g.setFont (FontOptions (11.0f).bold());
    g.drawText (readoutText(), juce::Rectangle<float> (x, y, bw, bh), juce::Justification::centred, false);
}

} // namespace Sunderix
