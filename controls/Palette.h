#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Sunderix
{
/** The colours every part of the window draws with: a near-black background, dark grey surfaces,
    one cyan accent, light grey text and a pink for heavy gain reduction. State (hover, on,
    highlighted) is mostly expressed by changing a palette colour's alpha.
*/
namespace Palette
{
inline const juce::Colour background{0xFF0A0A0Cu};
inline const juce::Colour surface{0xFF1A1C20u};
inline const juce::Colour surfaceRaised{0xFF252830u};
inline const juce::Colour accent{0xFF00D4FFu};
inline const juce::Colour accentMuted{0xFF60A0C0u};
inline const juce::Colour textPrimary{0xFFF0F2F4u};
inline const juce::Colour textSecondary{0xFF707580u};
inline const juce::Colour meterLight{0xFF00D4FFu};
inline const juce::Colour meterHeavy{0xFFFF80B0u};

/** The popup menus' own background, a shade apart from the surfaces. */
inline const juce::Colour popupBackground{0xFF1A1A1Au};

/** A colour with its alpha byte replaced by a byte given directly (0x26, 0xB2...). */
inline juce::Colour withAlphaByte (juce::Colour colour, juce::uint8 alpha) noexcept
{
    return colour.withAlpha (alpha);
}
} // namespace Palette

} // namespace Sunderix
