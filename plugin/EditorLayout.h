#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Sunderix
{
/** The window's design size; every length of the layout is a design length times the scale. */
inline constexpr int editorBaseWidth = 780;
inline constexpr int editorBaseHeight = 740;

/** Where every child of the window goes for one window size. */
struct EditorLayout
{
    float scale = 1.0f;
    int scaleChoiceId = 1; // the scale box item matching the scale: 1 "100%", 2 "75%", 3 "50%"

    juce::Rectangle<int> header; // the header band, from the window's top-left corner
    juce::Rectangle<int> title, spectralButton, scaleBox;
    // In the header's free space, between the SPECTRAL button and the scale box: the envelope mode
    // switch, and the note it shows while on.
    juce::Rectangle<int> envelopeButton, envelopeNote;
    juce::Rectangle<int> lookaheadKnob, lookaheadLabel, outputKnob, outputLabel;
    juce::Rectangle<int> analyser, envelope, panel, sidechainNode, meter;
};

/** The scale for a window width: width / 780, kept within 0.5 .. 1.5. The height never enters
    it; the window's constrainer keeps the aspect ratio.
*/
float editorScaleForWidth (int width) noexcept;

/** The scale box item that names a scale: "50%" below 0.65, "75%" below 0.9, else "100%". */
int editorScaleChoiceFor (float scale) noexcept;

/** The bounds of every child for a window of the given size. */
EditorLayout computeEditorLayout (int width, int height) noexcept;

/** Paints what the window itself shows under its children: the background, the header band
    and the version text.
*/
void paintEditorBackground (juce::Graphics& g, int width, int height, float scale);

/** Paints the message box centred in the window while ticks remain: at full strength until its
    last 30 ticks, then fading out.
*/
void paintOverlayMessage (juce::Graphics& g, int width, int height, float scale, const juce::String& overlayMessage, int overlayTicks);

/** The box the version text is drawn in, right-aligned at the bottom, just left of the meter. */
juce::Rectangle<int> versionTextBounds (int width, int height, float scale);

/** The version text shown in the window's corner. */
juce::String versionText();

} // namespace Sunderix
