#pragma once

namespace Sunderix
{
/** The one short-time transform length. The spectral engine's analysis, the spectra the window
    shows and the spectral shape's weights all use it, so that bin k is the same frequency,
    k * sampleRate / transformSize, wherever it appears.
*/
inline constexpr int transformOrder = 11;
inline constexpr int transformSize = 1 << transformOrder;
inline constexpr int transformNumBins = transformSize / 2 + 1;

/** The samples between two frames of the spectral engine's transform: 75 % overlap. */
inline constexpr int transformHopSize = transformSize / 4;

} // namespace Sunderix
