/*
 * Scrolls two 128-entry histories of ducking gain and sidechain level, fed from the exchange by a
 * 33 ms timer. Each tick blends the new readings half and half with the previous smoothed values,
 * shifts both arrays left by one and writes the new values at the end. It repaints only when a
 * pixel could change. paint draws the cached background, then the level area, then the gain line
 * with its glow, marker and fill. With a null exchange the timer does nothing and only the
 * background and frame are drawn.
 */
#include "displays/EnvelopeVisualizer.h"

#include "controls/Palette.h"
#include "displays/ReusedStroke.h"

#include <algorithm>

namespace Sunderix
{
EnvelopeVisualizer::EnvelopeVisualizer()
{
    // Gain starts at unity, so the line begins at the top reference rather than at the bottom.
    gainHistory.fill (1.0f);

    // It paints the window's background beneath its own (all the window has there), so that a
    // repaint of the strip need not repaint the window behind it.
    setOpaque (true);
    startTimer (33);
}

EnvelopeVisualizer::~EnvelopeVisualizer()
{
    stopTimer();
}

void EnvelopeVisualizer::timerCallback()
{
    if (exchange == nullptr)
        return;

    // Both readings are half-and-half blends. For example, a smoothed gain of 1.0 and a reading of
    // 0.5 give 0.75, then 0.625, closing in on the reading.
    const auto gain = 0.5f * smoothedGain + 0.5f * exchange->currentGain.load();
    const auto level = 0.5f * smoothedLevel + 0.5f * exchange->sidechainPeak.load();

    // Once both histories hold nothing but the values arriving, scrolling them changes no pixel.
    const auto unchanged = gain == smoothedGain && level == smoothedLevel
                           && std::all_of (gainHistory.begin(), gainHistory.end(), [gain] (float g)
                                           { return g == gain; })
                           && std::all_of (levelHistory.begin(), levelHistory.end(), [level] (float l)
                                           { return l == level; });

    smoothedGain = gain;
    smoothedLevel = level;

    std::rotate (gainHistory.begin(), gainHistory.begin() + 1, gainHistory.end());
    std::rotate (levelHistory.begin(), levelHistory.begin() + 1, levelHistory.end());
    gainHistory.back() = smoothedGain;
    levelHistory.back() = smoothedLevel;

    if (!unchanged)
        repaint();
}

void EnvelopeVisualizer::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto frame = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (width - 1.0f, 0.0f), juce::jmax (height - 1.0f, 0.0f));

    // Everything inside the closure depends only on the size, which is what allows it to be
    // painted once and reused.
    staticLayers.paint (g, getBounds(), [this, frame, width, height] (juce::Graphics& layers)
                        {
        layers.fillAll (Palette::background);
        layers.setColour (Palette::withAlphaByte (Palette::surface, 0x66));
        layers.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
        layers.setColour (Palette::withAlphaByte (Palette::surfaceRaised, 0x26));
        layers.drawRoundedRectangle (frame, 3.0f, 1.0f);

        // The centre line is drawn only when the strip is wider than 8 px, which leaves a 4 px
        // margin on each side.
        if (width - 4.0f > 4.0f)
        {
            layers.setColour (Palette::withAlphaByte (Palette::textSecondary, 0x0F));
            layers.fillRect (4.0f, (float) (int) (height * 0.5f), width - 8.0f, 1.0f);
        } });

    if (exchange != nullptr)
    {
        // Points run from x = 0 to 127/128 of the width. The newest sits one step short of the
        // right edge, under the marker.
        auto xAt = [width] (int i)
        { return (float) i / (float) historySize * width; };

        levelPath.clear();
        levelPath.preallocateSpace (3 * historySize + 8);
        // The area starts and ends at the bottom corners, so closing it fills under the curve.
        // Levels are clamped to 0..1 and rise to at most 60 % of the height.
        levelPath.startNewSubPath (0.0f, height);

        for (int i = 0; i < historySize; ++i)
            levelPath.lineTo (xAt (i), height - height * juce::jlimit (0.0f, 1.0f, levelHistory[(size_t) i]) * 0.6f);

        levelPath.lineTo (width, height);
        levelPath.closeSubPath();
        g.setGradientFill (juce::ColourGradient (Palette::withAlphaByte (Palette::textSecondary, 0x40), 0.0f, height, Palette::withAlphaByte (Palette::textSecondary, 0x14), 0.0f, 0.6f * height, false));
        g.fillPath (levelPath);

        gainPath.clear();
        gainPath.preallocateSpace (3 * historySize + 8);

        for (int i = 0; i < historySize; ++i)
        {
            // The line clamps gain to 0..1, unlike the marker below.
            const auto y = gainToY (juce::jlimit (0.0f, 1.0f, gainHistory[(size_t) i]), height);

            if (i == 0)
                gainPath.startNewSubPath (xAt (i), y);
            else
                gainPath.lineTo (xAt (i), y);
        }

        // A faint 4 px stroke under a 1.5 px one gives the line a glow. Both strokes reuse
        // strokeOutline.
        const juce::PathStrokeType wide (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        const juce::PathStrokeType line (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (Palette::withAlphaByte (Palette::accent, 0x26));
        strokePathReusing (g, strokeOutline, gainPath, wide);
        g.setColour (Palette::accent);
        strokePathReusing (g, strokeOutline, gainPath, line);

        // The marker shows the newest value as it is, even outside the strip.
        g.fillEllipse (width - 5.0f, gainToY (smoothedGain, height) - 2.5f, 5.0f, 5.0f);

        // The fill closes gainPath only after it has been stroked, so the closing edges are never
        // drawn as lines.
        gainPath.lineTo (width, height);
        gainPath.lineTo (0.0f, height);
        gainPath.closeSubPath();
        g.setGradientFill (juce::ColourGradient (Palette::withAlphaByte (Palette::accent, 0x0F), 0.0f, 0.1f * height, Palette::withAlphaByte (Palette::accent, 0x03), 0.0f, height, false));
        g.fillPath (gainPath);
    }

    g.setColour (Palette::withAlphaByte (Palette::surface, 0x26));
    g.drawRoundedRectangle (frame, 3.0f, 0.5f);
}

} // namespace Sunderix
