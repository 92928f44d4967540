#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Sunderix
{
/** The layers of a display that only its size changes (the background and its frame, say),
    painted once into an opaque image and pasted under each repaint.

    Pasting copies pixels exactly only where one image pixel is one screen pixel; on any other
    grid (a host scaling the window for a dense display) the layers are painted as they always
    were, so that the picture is the same either way.
*/
class StaticLayers
{
public:
    /** Paints the layers of a component with the given bounds in its parent into g, from the
        image when the grid allows. `paintLayers` paints them from scratch, in the component's
        own coordinates, and must fill every pixel with an opaque colour first.
    */
    template <typename PaintLayers>
    void paint (juce::Graphics& g, juce::Rectangle<int> boundsInParent, PaintLayers&& paintLayers)
    {
        if (boundsInParent.isEmpty())
            return;

        if (!enabled || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f || boundsInParent.getX() < 0 || boundsInParent.getY() < 0)
        {
            paintLayers (g);
            return;
        }

        if (boundsInParent != paintedBounds)
        {
            // Painted where the component sits in its parent: the renderer rounds coordinates
            // moved by an offset a hair differently at different offsets (an anti-aliased corner
            // can come out a level apart), so this gives the pixels a paint of the whole window gives.
            juce::Image parent (juce::Image::ARGB, boundsInParent.getRight(), boundsInParent.getBottom(), true, juce::SoftwareImageType());

            {
                juce::Graphics layers (parent);
                layers.reduceClipRegion (boundsInParent);
                layers.setOrigin (boundsInParent.getPosition());
                paintLayers (layers);
            }

            image = parent.getClippedImage (boundsInParent).createCopy().convertedToFormat (juce::Image::RGB);
            paintedBounds = boundsInParent;
        }

        // An opaque image pasted at whole pixels, at full opacity, replaces exactly its own pixels.
        g.setOpacity (1.0f);
        g.drawImageAt (image, 0, 0);
    }

    /** Off, every repaint paints the layers from scratch: the reference the cached picture
        must match. The image is kept, so that turning the cache on again pastes what it held.
    */
    void setEnabled (bool shouldCache) noexcept { enabled = shouldCache; }

private:
    juce::Image image;
    juce::Rectangle<int> paintedBounds;
    bool enabled = true;
};

} // namespace Sunderix
