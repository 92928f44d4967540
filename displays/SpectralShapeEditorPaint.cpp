// Drawing of the spectral shape overlay: guide lines, one contribution curve per node, the nodes,
// and for the highlighted node its width bar and readout.

#include "displays/SpectralShapeEditor.h"

#include "controls/FontOptions.h"
#include "controls/Palette.h"
#include "displays/FrequencyAxis.h"

namespace Sunderix
{
namespace
{
juce::String nodeReadout (const ShapePoint& point)
{
    // Builds text of the form "<frequency label> / <gain to one decimal>dB / Q<q to one decimal>"
    // for the highlighted node's readout box.
    return FrequencyAxis::frequencyLabel (point.frequency) + " / " + juce::String (point.gainDb, 1) + "dB / Q" + juce::String (point.q, 1);
}
} // namespace

void SpectralShapeEditor::paint (juce::Graphics& g)
{
    // An inactive editor draws nothing at all, not even the guide lines.
    if (!active)
        return;

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setColour (Palette::withAlphaByte (Palette::textPrimary, 0x33));
    // The (int) cast snaps each guide to a whole pixel row: a height of 301 puts the 0 dB line at
    // row 150.
    g.fillRect (0.0f, (float) (int) (height * 0.5f), width, 1.0f); // 0 dB
    g.setColour (Palette::withAlphaByte (Palette::textPrimary, 0x14));
    g.fillRect (0.0f, (float) (int) (height * 0.75f), width, 1.0f); // 6 dB

    const auto* shape = editedShape();

    // Without an edited shape only the two guide lines are drawn.
    if (shape == nullptr)
        return;

    // The sampled frequencies depend only on the width, so they are rebuilt only when it changes.
    // This must run before paintContribution, which reads curveFrequencies at the same x
    // positions.
    if (curveWidth != getWidth())
    {
        curveWidth = getWidth();

        for (int j = 0; j < curvePoints; ++j)
            curveFrequencies[(size_t) j] = FrequencyAxis::xToFrequency ((float) j / (float) (curvePoints - 1) * width, width);
    }

    // Each node shows its own curve; overlapping nodes show as overlapping shaded areas.
    for (int i = 0; i < shape->getNumPoints(); ++i)
        paintContribution (g, shape->getPoint (i), i == activeNode || i == hoveredNode);

    // Nodes go in a second pass so that no later node's shaded curve covers an earlier node's dot
    // or readout.
    for (int i = 0; i < shape->getNumPoints(); ++i)
        paintNode (g, shape->getPoint (i), i);
}

void SpectralShapeEditor::paintContribution (juce::Graphics& g, const ShapePoint& point, bool highlighted)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    // curvePath and fillPath are members reused for every node, so they are cleared here and do
    // not carry over the previous node's points.
    curvePath.clear();
    fillPath.clear();
    curvePath.preallocateSpace (3 * curvePoints);
    fillPath.preallocateSpace (3 * curvePoints + 8);

    for (int j = 0; j < curvePoints; ++j)
    {
        const auto x = (float) j / (float) (curvePoints - 1) * width;
        // Cuts are clamped to 0 dB, so each curve shows only the part of the node's contribution
        // at or above that line.
        const auto y = gainToY (juce::jmax (0.0f, pointContributionDb (point, curveFrequencies[(size_t) j])), height);

        if (j == 0)
        {
            curvePath.startNewSubPath (x, y);
            fillPath.startNewSubPath (x, y);
        }
        else
        {
            curvePath.lineTo (x, y);
            fillPath.lineTo (x, y);
        }
    }

    // The fill closes along the height/2 row, the 0 dB guide, so the shaded area lies between the
    // curve and that line.
    fillPath.lineTo (width, height / 2.0f);
    fillPath.lineTo (0.0f, height / 2.0f);
    fillPath.closeSubPath();

    g.setColour (Palette::withAlphaByte (Palette::accentMuted, highlighted ? 0x39 : 0x26));
    g.fillPath (fillPath);
    g.setColour (Palette::withAlphaByte (Palette::accentMuted, highlighted ? 0xE6 : 0x99));
    g.strokePath (curvePath, juce::PathStrokeType (highlighted ? 2.0f : 1.5f));
}

void SpectralShapeEditor::paintNode (juce::Graphics& g, const ShapePoint& point, int index)
{
    const auto centre = nodePosition (point);
    const auto highlighted = index == activeNode || index == hoveredNode;

    if (highlighted)
    {
        // The bar spans handleWidthForQ(q), centred on the node, with a draggable-looking handle
        // at each end.
        const auto half = handleWidthForQ (point.q) / 2.0f;
        // Hovering over the width bar brightens both the bar and its handles.
        g.setColour (Palette::withAlphaByte (Palette::accent, hoveringWidth ? 0x80 : 0x40));
        g.fillRoundedRectangle (centre.x - half, centre.y - 3.0f, 2.0f * half, 6.0f, 3.0f);

        for (const auto handleX : {centre.x - half, centre.x + half})
        {
            const auto handle = juce::Rectangle<float> (8.0f, 8.0f).withCentre ({handleX, centre.y});
            g.setColour (hoveringWidth ? Palette::accent : Palette::withAlphaByte (Palette::accent, 0xB2));
            g.fillEllipse (handle);
            g.setColour (Palette::withAlphaByte (Palette::textPrimary, 0xCC));
            g.drawEllipse (handle, 1.0f);
        }

        g.setColour (Palette::withAlphaByte (Palette::accent, 0x4C));
        g.fillEllipse (juce::Rectangle<float> (20.0f, 20.0f).withCentre (centre));
    }

    // A node that is both active and hovered takes the active radius of 7.
    const auto radius = index == activeNode ? 7.0f : index == hoveredNode ? 6.0f
                                                                          : 5.0f;
    const auto dot = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
    g.setColour (index == activeNode ? Palette::accentMuted : Palette::withAlphaByte (Palette::accentMuted, 0xCC));
    g.fillEllipse (dot);
    g.setColour (Palette::withAlphaByte (Palette::textPrimary, 0xE6));
    g.drawEllipse (dot, 1.5f);

    if (highlighted)
    {
        // The box normally sits 25 px above the node. If that would leave less than 5 px to the
        // top edge, it moves 12 px below instead: centre.y = 20 gives -5, so top = 32.
        const auto top = centre.y - 25.0f < 5.0f ? centre.y + 12.0f : centre.y - 25.0f;
        // The box is 100 px wide and centred horizontally on the node.
        const auto box = juce::Rectangle<float> (centre.x - 50.0f, top, 100.0f, 16.0f);
        g.setColour (Palette::withAlphaByte (Palette::surface, 0xD9));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (Palette::withAlphaByte (Palette::textPrimary, 0x66));
        g.drawRoundedRectangle (box, 3.0f, 0.5f);
        g.setColour (Palette::textPrimary);
        g.setFont (FontOptions (9.0f));
        g.drawText (nodeReadout (point), box, juce::Justification::centred, false);
    }
}

} // namespace Sunderix
