/*
 * Renders components into software ARGB images, samples and compares their pixels, and calls mouse
 * handlers directly with synthetic events, so GUI tests need no window. RepaintRecorder hooks a
 * component's cached image to collect the areas it invalidates. repaintAreas then repaints just
 * those areas over an earlier renderOver picture, and differingPixels compares the result with a
 * fresh render. click and drag build every event through mouseEvent.
 */
#include "support/GuiTestSupport.h"

namespace SunderixTest
{
juce::Image renderOver (juce::Component& component, juce::Colour background, float scale)
{
    // Each side is scaled and rounded but never falls below one pixel, so a zero-sized component
    // still gives a valid image; a width of 101 at scale 1.5 gives 151.5, rounded to 152.
    const auto width = juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale));
    const auto height = juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    {
        juce::Graphics g (image);
        // The fill comes before the transform is added, so the background covers every device
        // pixel.
        g.fillAll (background);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, false);
    }

    return image;
}

juce::Image renderComponent (juce::Component& component, float scale)
{
    return renderOver (component, juce::Colours::transparentBlack, scale);
}

juce::uint32 strongestInk (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 background)
{
    const juce::Colour under (background);
    auto best = background;
    // Starting below zero lets the first pixel win even if it matches the background; only a
    // strictly larger distance replaces it, so ties keep the earliest pixel in row-major order,
    // and an empty area returns background itself.
    auto bestDistance = -1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Sum of the absolute red, green and blue differences, with alpha ignored: (200, 10,
            // 10) over black scores 220.
            const auto distance = std::abs ((int) c.getRed() - (int) under.getRed())
                                  + std::abs ((int) c.getGreen() - (int) under.getGreen())
                                  + std::abs ((int) c.getBlue() - (int) under.getBlue());

            if (distance > bestDistance)
            {
                bestDistance = distance;
                best = c.getARGB();
            }
        }
    }

    return best;
}

juce::uint32 pixelAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers, int numberOfClicks, juce::Time eventTime, juce::Point<float> mouseDownPosition, bool wasDragged)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The component is both the event component and the originating component, and eventTime
    // doubles as the press time; undragged events report their own position as the press position.
    return juce::MouseEvent (source, position, modifiers, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component, eventTime, wasDragged ? mouseDownPosition : position, eventTime, numberOfClicks, wasDragged);
}

void click (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    component.mouseDown (mouseEvent (component, position, modifiers));
    component.mouseUp (mouseEvent (component, position, modifiers.withoutMouseButtons()));
}

void drag (juce::Component& component, juce::Point<float> from, juce::Point<float> to, int steps, juce::ModifierKeys modifiers)
{
    const auto start = juce::Time::getCurrentTime();
    component.mouseDown (mouseEvent (component, from, modifiers, 1, start));

    for (int i = 1; i <= steps; ++i)
    {
        // Linear steps ending exactly on to: (0, 0) to (8, 4) in 4 steps visits (2, 1), (4, 2),
        // (6, 3), (8, 4).
        const auto p = from + (to - from) * ((float) i / (float) steps);
        component.mouseDrag (mouseEvent (component, p, modifiers, 1, start, from, true));
    }

    component.mouseUp (mouseEvent (component, to, modifiers.withoutMouseButtons(), 1, start, from, true));
}

::testing::AssertionResult coloursMatch (juce::uint32 actual, juce::uint32 expected, int tolerance)
{
    // All four bytes are checked, alpha included; with tolerance 2, 0xff102030 against 0xff102033
    // fails on blue, which differs by 3.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const auto a = (int) ((actual >> shift) & 0xffu);
        const auto e = (int) ((expected >> shift) & 0xffu);

        if (std::abs (a - e) > tolerance)
            return ::testing::AssertionFailure() << "colour 0x" << juce::String::toHexString ((juce::int64) actual).paddedLeft ('0', 8)
                                                 << " is not within " << tolerance << " of 0x"
                                                 << juce::String::toHexString ((juce::int64) expected).paddedLeft ('0', 8);
    }

    return ::testing::AssertionSuccess();
}

juce::uint32 over (juce::uint32 under, juce::uint32 colour)
{
    return juce::Colour (under).overlaidWith (juce::Colour (colour)).getARGB();
}

namespace
{
class RepaintHook final : public juce::CachedComponentImage
{
public:
    RepaintHook (juce::Component& componentToWatch, juce::RectangleList<int>& areasToFill)
        : component (componentToWatch)
        , areas (areasToFill)
    {
    }

    void paint (juce::Graphics&) override {}

    bool invalidateAll() override
    {
        areas.add (component.getLocalBounds());
        return false;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return false;
    }

    void releaseResources() override {}

private:
    juce::Component& component;
    juce::RectangleList<int>& areas;
};
} // namespace

RepaintRecorder::RepaintRecorder (juce::Component& componentToWatch)
    : component (componentToWatch)
{
    component.setVisible (true);
    // The component takes ownership of the hook, which writes into this recorder's areas.
    component.setCachedComponentImage (new RepaintHook (component, areas));
    // Installing the hook repaints the component once.
    areas.clear();
}

RepaintRecorder::~RepaintRecorder()
{
    // Removing the hook here deletes it before areas is destroyed, so it never writes into a dead
    // list.
    component.setCachedComponentImage (nullptr);
}

void repaintAreas (juce::Image& image, juce::Component& component, const juce::RectangleList<int>& areas, juce::Colour background, float scale)
{
    juce::RectangleList<int> deviceAreas;

    for (const auto& area : areas)
        deviceAreas.add (area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());

    juce::Graphics g (image);
    // Clipping first confines both the fill and the paint to those pixels, leaving the rest of the
    // earlier picture as it was.
    g.reduceClipRegion (deviceAreas);
    g.fillAll (background);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    auto count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

} // namespace SunderixTest
