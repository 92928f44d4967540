#include "plugin/EditorLayout.h"

#include "controls/FontOptions.h"
#include "controls/Palette.h"

namespace Sunderix
{
namespace
{
/** A design length at the current scale, truncated toward zero as the layout rounds. */
struct Scaler
{
    float scale;
    int operator() (float designLength) const noexcept { return (int) (scale * designLength); }
};

/** Takes up to `amount` pixels from the right end of a horizontal span [left, right). */
int takeFromRight (int& right, int left, int amount) noexcept
{
    const auto taken = juce::jmin (juce::jmax (0, right - left), juce::jmax (0, amount));
    right -= taken;
    return taken;
}
} // namespace

float editorScaleForWidth (int width) noexcept
{
    return juce::jlimit (0.5f, 1.5f, (float) width / (float) editorBaseWidth);
}

int editorScaleChoiceFor (float scale) noexcept
{
    // Compared in float, so that 702 pixels (exactly 0.9f) reads as "100%" and 507 (0.65f) as "75%".
    if (scale < 0.65f)
        return 3;

    if (scale < 0.9f)
        return 2;

    return 1;
}

EditorLayout computeEditorLayout (int width, int height) noexcept
{
    EditorLayout layout;
    layout.scale = editorScaleForWidth (width);
    layout.scaleChoiceId = editorScaleChoiceFor (layout.scale);

    const Scaler k{layout.scale};
    const auto nonNegative = [] (int v)
    { return juce::jmax (0, v); };
    const auto margin = k (24);

    // Header: one content row inside a band at the top.
    const auto headerHeight = juce::jmin (height, k (64));
    layout.header = {0, 0, width, headerHeight};
    const auto rowY = k (6);
    const auto rowHeight = nonNegative (headerHeight - 2 * k (6));
    const auto rowLeft = margin;
    auto rowRight = juce::jmax (rowLeft, width - margin);

    const auto titleWidth = juce::jmin (rowRight - rowLeft, k (100));
    layout.title = {rowLeft, rowY, titleWidth, rowHeight};
    const auto restLeft = rowLeft + titleWidth;

    const auto knobAreaWidth = takeFromRight (rowRight, restLeft, k (140));
    const auto knobAreaX = rowRight;

    const auto scaleBoxWidth = takeFromRight (rowRight, restLeft, juce::jmax (38, k (45)));
    layout.scaleBox = {rowRight, rowY + k (14), scaleBoxWidth, nonNegative (rowHeight - 2 * k (14))};

    const auto buttonX = juce::jmin (rowRight, restLeft + k (12));
    const auto buttonWidth = juce::jmin (rowRight - buttonX, k (75));
    layout.spectralButton = {buttonX, rowY + k (12), buttonWidth, nonNegative (rowHeight - 2 * k (12))};

    // The envelope mode switch follows the SPECTRAL button in its size, and its note takes what is
    // left before the scale box; neither moves anything else.
    const auto envelopeX = juce::jmin (rowRight, layout.spectralButton.getRight() + k (8));
    layout.envelopeButton = layout.spectralButton.withX (envelopeX).withWidth (juce::jmin (rowRight - envelopeX, k (75)));
    const auto noteX = juce::jmin (rowRight, layout.envelopeButton.getRight() + k (10));
    layout.envelopeNote = layout.spectralButton.withX (noteX).withWidth (nonNegative (rowRight - k (10) - noteX));

    // The two header knobs share the knob area, each above its caption strip.
    const auto captionHeight = juce::jmin (rowHeight, k (14));
    const auto knobSide = k (38);
    const auto placeKnob = [&] (int x, int halfWidth, juce::Rectangle<int>& knob, juce::Rectangle<int>& label)
    {
        label = {x, rowY + rowHeight - captionHeight, halfWidth, captionHeight};
        knob = {x + (halfWidth - knobSide) / 2, rowY + (rowHeight - captionHeight - knobSide) / 2, knobSide, knobSide};
    };
    placeKnob (knobAreaX, knobAreaWidth / 2, layout.lookaheadKnob, layout.lookaheadLabel);
    placeKnob (knobAreaX + knobAreaWidth / 2, knobAreaWidth - knobAreaWidth / 2, layout.outputKnob, layout.outputLabel);

    // Footer: the meter at the right end, the sidechain node at the left end.
    const auto footerHeight = nonNegative (juce::jmin (height - headerHeight, k (28)));
    const auto footerTop = height - footerHeight;
    const auto footerWidth = nonNegative (width - 2 * margin);
    const auto innerTop = footerTop + k (4);
    const auto innerHeight = nonNegative (footerHeight - 2 * k (4));

    const auto meterWidth = juce::jmin (footerWidth, k (28));
    layout.meter = {margin + footerWidth - meterWidth, innerTop + k (2), meterWidth, nonNegative (innerHeight - 2 * k (2))};

    const auto besideMeter = footerWidth - meterWidth;
    const auto nodeRoom = besideMeter - juce::jmin (besideMeter, k (8));
    const auto nodeSide = k (14);
    layout.sidechainNode = {margin, innerTop + (innerHeight - nodeSide) / 2, juce::jmin (nodeRoom, nodeSide), nodeSide};

    // The parameter panel sits on the footer; the displays fill what is left above it.
    const auto middleTop = headerHeight;
    const auto middleBottom = juce::jmax (middleTop, footerTop);
    const auto panelStripHeight = juce::jmin (middleBottom - middleTop, k (165));
    const auto panelStripTop = middleBottom - panelStripHeight;
    layout.panel = {margin, panelStripTop + k (12), footerWidth, nonNegative (panelStripHeight - 2 * k (12))};

    const auto displayTop = middleTop + k (10);
    const auto displayHeight = nonNegative (panelStripTop - k (8) - displayTop);
    const auto analyserHeight = (int) ((float) displayHeight * 0.7f);
    const auto belowAnalyser = displayHeight - analyserHeight;
    const auto gap = juce::jmin (belowAnalyser, k (10));
    layout.analyser = {margin, displayTop, footerWidth, analyserHeight};
    layout.envelope = {margin, displayTop + analyserHeight + gap, footerWidth, belowAnalyser - gap};

    return layout;
}

juce::String versionText()
{
    return "Sunderix " + juce::String::formatted ("v%d.%d.%d", 1, 0, 0);
}

juce::Rectangle<int> versionTextBounds (int width, int height, float scale)
{
    const auto font = FontOptions (9.0f * scale).toFont();
    const auto textWidth = font.getStringWidthFloat (versionText());
    // The footer's meter takes the bottom-right corner; the text ends just left of it.
    const auto right = computeEditorLayout (width, height).meter.getX() - (int) (8.0f * scale);
    const auto boxWidth = (int) (textWidth + 4.0f);
    return {right - boxWidth, (int) ((float) height - 16.0f * scale), boxWidth, 14};
}

void paintEditorBackground (juce::Graphics& g, int width, int height, float scale)
{
    const auto w = (float) width;
    const auto h = (float) height;

    g.fillAll (Palette::background);

    // Header band: a flat surface with a soft vertical sheen, and hairlines above and below.
    const auto headerHeight = juce::jmin (h, 64.0f * scale);
    const juce::Rectangle<float> header (0.0f, 0.0f, w, headerHeight);
    g.setColour (Palette::surface);
    g.fillRect (header);
    g.setGradientFill (juce::ColourGradient (Palette::withAlphaByte (Palette::surface, 0x1A), 0.0f, 0.0f, Palette::withAlphaByte (Palette::surfaceRaised, 0x66), 0.0f, headerHeight, false));
    g.fillRect (header);

    g.setColour (Palette::withAlphaByte (Palette::textPrimary, 0x0F));
    g.fillRect (0, 0, width, 1);
    g.setColour (Palette::withAlphaByte (juce::Colours::black, 0x99));
    g.fillRect (0, (int) headerHeight, width, 1);
    g.setColour (Palette::withAlphaByte (Palette::surfaceRaised, 0x1A));
    g.fillRect (0, (int) headerHeight + 1, width, 1);

    g.setColour (Palette::withAlphaByte (Palette::textSecondary, 0x99));
    g.setFont (FontOptions (9.0f * scale));
    g.drawText (versionText(), versionTextBounds (width, height, scale), juce::Justification::centredRight, true);
}

void paintOverlayMessage (juce::Graphics& g, int width, int height, float scale, const juce::String& overlayMessage, int overlayTicks)
{
    if (overlayTicks <= 0 || overlayMessage.isEmpty())
        return;

    const auto strength = juce::jmin ((float) overlayTicks / 30.0f, 1.0f);
    const auto box = juce::Rectangle<float> (320.0f * scale, 60.0f * scale).withCentre ({(float) width * 0.5f, (float) height * 0.5f});
    const auto corner = 8.0f * scale;
    const auto alpha = [] (float a)
    { return (juce::uint8) juce::roundToInt (a * 255.0f); };

    g.setColour (juce::Colours::black.withAlpha (alpha (strength * 0.85f)));
    g.fillRoundedRectangle (box, corner);
    g.setColour (Palette::accent.withAlpha (alpha (strength * 0.6f)));
    g.drawRoundedRectangle (box, corner, 2.0f * scale);
    g.setColour (Palette::accent.withAlpha (alpha (strength)));
    g.setFont (FontOptions (18.0f * scale).bold());
    g.drawText (overlayMessage, box, juce::Justification::centred, true);
}

} // namespace Sunderix
