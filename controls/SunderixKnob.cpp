/*
 * Lays out and paints the knob and routes its presses. layoutFor splits the height into a caption
 * strip at the top, a value strip at the bottom and the dial between them. paint stores the
 * caption and value bounds it computes, and mouseDown hit-tests against those stored bounds, so
 * presses are routed by the layout of the last paint. A press on the caption or the value goes to
 * toggle or to the owner's callbacks; any other press reaches the Slider's drag only while the
 * knob is active.
 */
#include "controls/SunderixKnob.h"

#include "controls/FontOptions.h"
#include "controls/Palette.h"
#include "controls/RotaryDial.h"

namespace Sunderix
{
namespace
{
// Half-open containment, so that neighbouring areas never both claim a pixel.
bool containsHalfOpen (juce::Rectangle<float> area, juce::Point<float> p)
{
    return p.x >= area.getX() && p.y >= area.getY() && p.x < area.getRight() && p.y < area.getBottom();
}
} // namespace

SunderixKnob::Layout SunderixKnob::layoutFor (float width, float height)
{
    Layout layout;
    // For a 60×100 knob: labelH 20, gap 2, rest 78, and the value strip is 18 high at y 82. knobH
    // is 78 − 18 − 2 − 4 = 54 and knobW is 56, so the centre is (30, 51), the body radius 18.9 and
    // the track radius 22.9.
    const auto labelH = juce::jmin (height, 20.0f);
    const auto gap = juce::jmin (height - labelH, 2.0f);
    const auto top = labelH + gap;
    const auto rest = height - labelH - gap;
    layout.labelBounds = {0.0f, 0.0f, width, labelH};

    const auto valueH = juce::jmin (rest, 18.0f);
    layout.valueBounds = {0.0f, top + rest - valueH, width, valueH};

    // Leaves up to 2 pixels above the value strip plus 4 pixels of padding; jmax keeps a tiny knob
    // from getting a negative size.
    const auto knobH = juce::jmax (0.0f, rest - valueH - juce::jmin (rest - valueH, 2.0f) - 4.0f);
    const auto knobW = juce::jmax (0.0f, width - 4.0f);
    layout.centre = {2.0f + knobW / 2.0f, top + 2.0f + knobH / 2.0f};
    layout.bodyRadius = 0.35f * juce::jmin (knobH, knobW);
    layout.trackRadius = layout.bodyRadius + 4.0f;
    return layout;
}

float SunderixKnob::menuArrowX (const juce::String& caption, juce::Rectangle<float> captionBounds)
{
    // Assumes about 6.5 pixels per character of the 11-pixel caption font.
    return (float) caption.length() * 6.5f * 0.5f + captionBounds.getCentreX() + 3.0f;
}

SunderixKnob::SunderixKnob (const juce::String& caption)
    : labelText (caption)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

juce::Colour SunderixKnob::captionColour() const
{
    // Precedence: a switch's state comes first, then a menu caption's hover, and otherwise a plain
    // caption that brightens on hover.
    if (toggleable)
        return toggledOn ? Palette::accent : Palette::textPrimary.withAlpha (hovered ? 0.95f : 0.85f);

    if (labelClickable)
        return hovered ? Palette::accent : Palette::textPrimary.withAlpha (0.7f);

    return Palette::textPrimary.withAlpha (hovered ? 0.95f : 0.7f);
}

void SunderixKnob::paintCaption (juce::Graphics& g) const
{
    const auto colour = captionColour();
    const auto bold = toggleable && toggledOn;

    g.setColour (colour);
    g.setFont (bold ? FontOptions (11.0f).withStyle ("Bold") : FontOptions (11.0f));
    g.drawText (labelText, labelBounds, juce::Justification::centred, true);

    if (labelClickable)
    {
        const auto x0 = menuArrowX (labelText, labelBounds);
        const auto cy = labelBounds.getCentreY();
        juce::Path arrow;
        // A small downward triangle, 4 pixels wide and 4 high, centred vertically on the caption.
        arrow.addTriangle (x0, cy - 2.0f, x0 + 4.0f, cy - 2.0f, x0 + 2.0f, cy + 2.0f);
        g.setColour (colour.withAlpha ((juce::uint8) 0xB2));
        g.fillPath (arrow);
    }
}

void SunderixKnob::paintValue (juce::Graphics& g, float dim)
{
    // The owner's text replaces the slider's own value text whenever it is non-empty.
    const auto text = valueTextOverride.isNotEmpty() ? valueTextOverride : getTextFromValue (getValue());

    // dim is 1 for an active knob and 0.35 for a switched-off one.
    g.setColour (valueClickable && hovered ? Palette::accent.withAlpha (dim) : Palette::textPrimary.withAlpha (dim * 0.95f));
    g.setFont (FontOptions (11.0f));
    g.drawText (text, valueBounds, juce::Justification::centred, true);

    if (syncIndicator)
    {
        g.setColour (Palette::accent.withAlpha (0.8f));
        g.setFont (FontOptions (10.0f));
        // The glyph sits in a 12-pixel square whose left edge is 20 pixels right of the value's
        // centre.
        g.drawText (juce::String::charToString ((juce::juce_wchar) 0x266A),
                    juce::Rectangle<int> ((int) (valueBounds.getCentreX() + 20.0f), (int) (valueBounds.getCentreY() - 6.0f), 12, 12),
                    juce::Justification::centred,
                    true);
    }
}

void SunderixKnob::paint (juce::Graphics& g)
{
    const auto active = isActive();
    const auto dim = active ? 1.0f : 0.35f;
    // The layout is recomputed on every paint and the two hit areas are stored; handleClickAt
    // reads them back.
    const auto layout = layoutFor ((float) getWidth(), (float) getHeight());
    labelBounds = layout.labelBounds;
    valueBounds = layout.valueBounds;

    paintCaption (g);

    // v runs 0..1 over the slider's range and maps linearly onto the angle sweep. At 0 no value
    // arc is drawn.
    const auto v = (float) valueToProportionOfLength (getValue());

    RotaryDial dial;
    dial.centre = layout.centre;
    dial.bodyRadius = layout.bodyRadius;
    dial.trackRadius = layout.trackRadius;
    dial.startAngle = startAngle;
    dial.endAngle = endAngle;
    dial.valueAngle = startAngle + (endAngle - startAngle) * v;
    dial.showValueArc = v > 0.0f;
    dial.hover = isMouseOver() && active;
    dial.down = isMouseButtonDown() && active;
    dial.paint (g);

    if (!active)
    {
        // A switched-off knob gets a translucent background disc 2 pixels beyond the track,
        // painted over the dial but under the value text, which is dimmed separately.
        const auto r = layout.trackRadius + 2.0f;
        g.setColour (Palette::background.withAlpha ((juce::uint8) 0xB2));
        g.fillEllipse (layout.centre.x - r, layout.centre.y - r, 2.0f * r, 2.0f * r);
    }

    paintValue (g, dim);
}

void SunderixKnob::mouseEnter (const juce::MouseEvent& e)
{
    hovered = true;
    // The base Slider handlers still run, so the slider keeps its own hover handling.
    Slider::mouseEnter (e);
    repaint();
}

void SunderixKnob::mouseExit (const juce::MouseEvent& e)
{
    hovered = false;
    Slider::mouseExit (e);
    repaint();
}

void SunderixKnob::toggle()
{
    toggledOn = !toggledOn;

    if (onToggle)
        onToggle (toggledOn);

    repaint();
}

bool SunderixKnob::handleClickAt (juce::Point<float> position)
{
    // The caption is checked first. A switch's caption always toggles, and a menu caption reports
    // only when it has a callback. A press on any other caption falls through to the value test
    // and then to the dial.
    if (containsHalfOpen (labelBounds, position))
    {
        if (toggleable)
        {
            toggle();
            return true;
        }

        if (labelClickable && onLabelClick)
        {
            onLabelClick();
            return true;
        }
    }

    // A value click is reported only when the flag is set and a callback exists.
    if (containsHalfOpen (valueBounds, position) && valueClickable && onValueClick)
    {
        onValueClick();
        return true;
    }

    return false;
}

void SunderixKnob::mouseDown (const juce::MouseEvent& e)
{
    if (handleClickAt (e.position))
        return;

    // A switched-off knob ignores the press, so the drag that follows changes nothing.
    if (isActive())
        Slider::mouseDown (e);
}

} // namespace Sunderix
