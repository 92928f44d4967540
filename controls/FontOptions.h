#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Sunderix
{
/** The window's fonts: the default sans-serif typeface at a pixel height, plain, bold or with a
    named style. JUCE 7 has no juce::FontOptions, so this small value type gives the same result
    with the same spelling at the call sites: FontOptions (11.0f).withStyle ("Bold").
*/
class FontOptions
{
public:
    explicit FontOptions (float heightInPixels) noexcept
        : height (heightInPixels)
    {
    }

    FontOptions withHeight (float newHeight) const
    {
        auto copy = *this;
        copy.height = newHeight;
        return copy;
    }

    /** A typeface style name such as "Bold" or "Regular". */
    FontOptions withStyle (const juce::String& newStyle) const
    {
        auto copy = *this;
        copy.style = newStyle;
        return copy;
    }

    FontOptions bold() const { return withStyle ("Bold"); }

    float getHeight() const noexcept { return height; }
    const juce::String& getStyle() const noexcept { return style; }

    juce::Font toFont() const
    {
        if (style.isEmpty())
            return juce::Font (height, juce::Font::plain);

        return juce::Font (juce::Font::getDefaultSansSerifFontName(), style, height);
    }

    operator juce::Font() const { return toFont(); }

private:
    float height;
    juce::String style;
};

} // namespace Sunderix
