/*
 * Keeps the editor's single spectral shape and the processor's in step: push copies the edited
 * shape's weights into the audio thread's table and its nodes into the engine's shape, while
 * reload rebuilds the copy from the engine's shape at the current rate. followProcessor reloads
 * when the restore count or a real sample rate differs from what was last seen.
 */
#include "plugin/ShapeMirror.h"

#include "model/DefaultSampleRate.h"
#include "plugin/SunderixAudioProcessor.h"

namespace Sunderix
{
ShapeMirror::ShapeMirror (SunderixAudioProcessor& p)
    : processor (p)
{
    reload();
    // The reload above already shows the current shape, so only restores after this count as new.
    seenRestoreCount = processor.getRestoreCount();
}

void ShapeMirror::push (int inputIndex)
{
    if (inputIndex != 0)
        return;

    auto& shape = shapes[0];
    processor.getShapeWeights().copyFrom (shape.getActiveWeights());
    processor.getSpectralShape().fromValueTree (shape.toValueTree());
}

void ShapeMirror::reload()
{
    auto& shape = shapes[0];
    const auto sampleRate = processor.getSampleRate();
    // An unprepared processor reports 0; the default rate stands in until followProcessor sees a
    // real one.
    shapeSampleRate = sampleRate > 0.0 ? sampleRate : defaultSampleRate;
    shape.prepare (shapeSampleRate);
    shape.fromValueTree (processor.getSpectralShape().toValueTree());
    push (0);
}

bool ShapeMirror::followProcessor()
{
    const auto restoreCount = processor.getRestoreCount();
    const auto sampleRate = processor.getSampleRate();

    if (restoreCount == seenRestoreCount && !(sampleRate > 0.0 && sampleRate != shapeSampleRate))
        return false;

    seenRestoreCount = restoreCount;
    reload();
    return true;
}

} // namespace Sunderix
