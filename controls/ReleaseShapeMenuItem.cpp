/*
 * Draws one row of the release-shape popup. curve() gives a normalised height for each shape,
 * graphBoxFor and textAreaFor split the row into an icon square and a text area, and paint samples
 * the curve into a polyline inside the box. The current shape's tint is chosen over the hover
 * tint, so the current row looks the same whether or not the mouse is over it.
 */
#include "controls/ReleaseShapeMenuItem.h"

#include "controls/FontOptions.h"
#include "controls/Palette.h"

#include <cmath>

namespace Sunderix
{
namespace
{
// 1 - e^(-rate·t), divided by its value at t = 1, so the curve runs from exactly 0 to exactly 1; a
// higher rate rises sooner. With rate 5 and t = 0.2: 0.632 / 0.993 ≈ 0.64.
float exponentialRise (float t, float rate)
{
    return (1.0f - std::exp (-rate * t)) / (1.0f - std::exp (-rate));
}

// The icon is at most 36 pixels wide, however wide the row is.
float iconWidth (float width)
{
    return juce::jmin (width, 36.0f);
}
} // namespace

ReleaseShapeMenuItem::ReleaseShapeMenuItem (ReleaseShape releaseShape, const juce::String& name, bool current)
    : juce::PopupMenu::CustomComponent (true)
    , shape (releaseShape)
    , shapeName (name)
    , isCurrentShape (current)
{
}

void ReleaseShapeMenuItem::getIdealSize (int& width, int& height)
{
    width = 140;
    height = 28;
}

float ReleaseShapeMenuItem::curve (ReleaseShape releaseShape, float t)
{
    switch (releaseShape)
    {
        case ReleaseShape::exponential:
            return exponentialRise (t, 5.0f);
        case ReleaseShape::logarithmic:
            // Both ends land on 0 and 1; at t = 0.5 it gives log 6 / log 11 ≈ 0.75, well above
            // linear.
            return std::log (1.0f + 10.0f * t) / std::log (11.0f);
        case ReleaseShape::sCurve:
            return t * t * (3.0f - 2.0f * t);
        case ReleaseShape::holdRelease:
            // Flat at 0 for the first 30 percent, then the exponential rise compressed into the
            // remaining 0.7, so it still reaches 1 at t = 1.
            return t < 0.3f ? 0.0f : exponentialRise ((t - 0.3f) / 0.7f, 5.0f);
        case ReleaseShape::punch:
            return std::pow (exponentialRise (t, 12.0f), 0.7f);
        case ReleaseShape::linear:
            break;
    }

    return t;
}

juce::Rectangle<float> ReleaseShapeMenuItem::graphBoxFor (float width, float height)
{
    // A 4-pixel inset on every side; jmax keeps the size non-negative in rows under 8 pixels.
    return {4.0f, 4.0f, juce::jmax (iconWidth (width) - 8.0f, 0.0f), juce::jmax (height - 8.0f, 0.0f)};
}

juce::Rectangle<float> ReleaseShapeMenuItem::textAreaFor (float width, float height)
{
    const auto iconW = iconWidth (width);
    // The text starts 6 pixels after the icon and keeps 12 pixels of total margin.
    return {iconW + 6.0f, 0.0f, juce::jmax (width - iconW - 12.0f, 0.0f), height};
}

void ReleaseShapeMenuItem::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto highlighted = isItemHighlighted();

    if (isCurrentShape)
    {
        g.setColour (Palette::accent.withAlpha ((juce::uint8) 0x26));
        g.fillRect (0.0f, 0.0f, w, h);
    }
    else if (highlighted)
    {
        g.setColour (Palette::surfaceRaised.withAlpha ((juce::uint8) 0x4C));
        g.fillRect (0.0f, 0.0f, w, h);
    }

    const auto box = graphBoxFor (w, h);
    juce::Path path;

    // 21 samples, t = 0, 0.05 … 1. y is flipped because screen y grows downward, so a curve value
    // of 0 sits on the box's bottom edge.
    for (int i = 0; i <= 20; ++i)
    {
        const auto t = (float) i / 20.0f;
        const juce::Point<float> point (box.getX() + box.getWidth() * t, box.getBottom() - box.getHeight() * curve (shape, t));

        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    g.setColour (Palette::surfaceRaised.withAlpha ((juce::uint8) 0x26));
    g.fillRect (box);

    g.setColour (Palette::accent.withAlpha ((juce::uint8) (isCurrentShape ? 0xFF : 0xB2)));
    g.strokePath (path, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (isCurrentShape)
        g.setColour (Palette::accent);
    else
        g.setColour (Palette::textPrimary.withAlpha ((juce::uint8) (highlighted ? 0xFF : 0xCC)));

    g.setFont (FontOptions (12.0f));
    g.drawText (shapeName, textAreaFor (w, h), juce::Justification::centredLeft, true);
}

} // namespace Sunderix
