#pragma once

namespace Sunderix
{
/** The rate every block and model assumes until it is prepared for the host's own. */
inline constexpr double defaultSampleRate = 44100.0;

} // namespace Sunderix
