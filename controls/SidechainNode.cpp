/*
 * Draws the sidechain node in one of three states, checked in order: not connected, which shows
 * only a hover outline; connected but off, which shows a dim accent ring; and on, where a filled
 * disc brightens with activity and level. Each setter repaints only when its value changes. Mouse
 * events track hover, and a press goes through toggleIfConnected, which flips enabled and reports
 * the new state through onToggle.
 */
#include "controls/SidechainNode.h"

#include "controls/Palette.h"

namespace Sunderix
{
SidechainNode::SidechainNode()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);
}

void SidechainNode::setConnected (bool isConnected)
{
    if (connected != isConnected)
    {
        connected = isConnected;
        repaint();
    }
}

void SidechainNode::setEnabled (bool isEnabled)
{
    if (enabled != isEnabled)
    {
        enabled = isEnabled;
        repaint();
    }
}

void SidechainNode::setActive (bool isActive)
{
    if (active != isActive)
    {
        active = isActive;
        repaint();
    }
}

void SidechainNode::setLevel (float newLevel)
{
    // The glow need not follow every flicker of the level; small steps are not worth a repaint.
    if (std::abs (newLevel - level) > 0.01f)
    {
        level = newLevel;
        repaint();
    }
}

void SidechainNode::paint (juce::Graphics& g)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    // The radius is half the smaller side, so the disc fits a non-square node.
    const auto r = (float) juce::jmin (getWidth(), getHeight()) / 2.0f;
    const auto circle = [centre] (float q)
    { return juce::Rectangle<float> (centre.x - q, centre.y - q, 2.0f * q, 2.0f * q); };

    if (!connected)
    {
        if (hovered)
        {
            g.setColour (Palette::textSecondary.withAlpha ((juce::uint8) 0x26));
            g.drawEllipse (circle (r), 1.0f);
        }

        return;
    }

    if (!enabled)
    {
        g.setColour (Palette::accent.withAlpha (hovered ? 0.4f : 0.25f));
        g.drawEllipse (circle (r), 1.5f);
        return;
    }

    auto fillAlpha = 0.5f;

    // With level 0.5 the halo alpha is min(0.35, 0.25) = 0.25 and the fill alpha is 0.85. At level
    // 1 the halo caps at 0.35 and the fill reaches 1.0. The halo extends 3 pixels beyond the disc.
    if (active && level > 0.02f)
    {
        g.setColour (Palette::accent.withAlpha (juce::jmin (0.35f, 0.15f + 0.2f * level)));
        g.fillEllipse (circle (r + 3.0f));
        fillAlpha = 0.7f + 0.3f * level;
    }
    else if (active)
    {
        g.setColour (Palette::accent.withAlpha ((juce::uint8) 0x1A));
        g.fillEllipse (circle (r + 2.0f));
        fillAlpha = 0.8f;
    }

    if (hovered)
        fillAlpha = juce::jmin (1.0f, fillAlpha + 0.15f);

    g.setColour (Palette::accent.withAlpha (fillAlpha));
    g.fillEllipse (circle (r));
}

void SidechainNode::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void SidechainNode::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void SidechainNode::toggleIfConnected()
{
    if (!connected)
        return;

    // The flip happens locally before the callback, so the node shows the new state without
    // waiting for the owner's next setEnabled.
    enabled = !enabled;

    if (onToggle)
        onToggle (enabled);

    repaint();
}

void SidechainNode::mouseDown (const juce::MouseEvent&)
{
    toggleIfConnected();
}

} // namespace Sunderix
