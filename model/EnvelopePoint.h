#pragma once

namespace Sunderix
{
/** One point of the stored gain envelope, a plain record copied by value. */
struct EnvelopePoint
{
    float time = 0.0f; /**< milliseconds after the trigger, 0 to the envelope's length */
    float gain = 1.0f; /**< linear gain, 0 (silence) to 1 (unity) */
};
} // namespace Sunderix
