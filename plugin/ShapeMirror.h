#pragma once

#include "model/SpectralShape.h"

#include <array>

namespace Sunderix
{
class SunderixAudioProcessor;

/** The window's own copy of the input's spectral shape, the one the user edits, and its mirror in
    the processor: each edit copies its weights into the table the spectral engine reads and its
    nodes into the engine's shape, which is the one a session saves.

    The copy starts from the engine's shape, and starts again from it when a session or preset is
    restored or the sample rate changes (which moves every bin). Message thread only.
*/
class ShapeMirror
{
public:
    explicit ShapeMirror (SunderixAudioProcessor& processor);

    /** The shapes the shape editor edits, one per input. */
    std::array<SpectralShape, 1>& getShapes() noexcept { return shapes; }

    /** Copies an input's shape into the processor; only input 0 exists, other indices do nothing. */
    void push (int inputIndex);

    /** Reloads the copy from the engine's shape if a restore or a new sample rate came since the
        last look; true when it did, so the editor repaints.
    */
    bool followProcessor();

private:
    void reload();

    SunderixAudioProcessor& processor;
    std::array<SpectralShape, 1> shapes;

    // Restores and the rate seen so far, so that a new one is noticed.
    int seenRestoreCount = 0;
    double shapeSampleRate = 0.0;
};

} // namespace Sunderix
