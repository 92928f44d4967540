#pragma once

namespace Sunderix
{
/** A stream of audio read front to back in blocks, at the rate the renderer runs at.
    Past its end a source delivers silence, so a shorter input simply pads with zeros.
*/
class SampleSource
{
public:
    virtual ~SampleSource() = default;

    virtual int getNumChannels() const noexcept = 0;

    /** Fills getNumChannels() channels with the next numSamples samples; false on a read error. */
    virtual bool readNext (float* const* destination, int numSamples) = 0;
};

} // namespace Sunderix
