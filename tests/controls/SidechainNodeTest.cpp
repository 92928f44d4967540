/*
 * Checks how a sidechain node's look encodes connection, on/off, activity, hover and ducking
 * level, by probing three pixels of a 4× render: ring, centre disc and outer halo. Clicks toggle
 * the input only while connected and report through onToggle. Level changes of 0.01 or less are
 * ignored.
 */
#include "controls/SidechainNode.h"
#include "support/GuiTestSupport.h"

using namespace SunderixTest;
using Sunderix::SidechainNode;

namespace
{
// An opaque background, so each expected colour is the node's ink composited over this value.
const juce::uint32 window = 0xFF0A0A0Cu;

// A 20-pixel node painted at 4x: radius 40 physical pixels around (40, 40).
struct NodeProbe
{
    // The three pixels read from each render, in the order probe() fills them.
    juce::uint32 ring, disc, halo;
};

NodeProbe probe (SidechainNode& node)
{
    // A scale of 4 turns the 20-pixel node into 80 physical pixels, which leaves room to sample
    // ring, disc and halo apart.
    const auto image = renderOver (node, juce::Colour (window), 4.0f);
    // On the ring's stroke near the left edge; the centre; a diagonal point 44.5 from the centre,
    // between the disc and the halo's edge.
    return {pixelAt (image, 1, 40), pixelAt (image, 40, 40), pixelAt (image, 8, 8)};
}

void enter (SidechainNode& node, bool hovered)
{
    // (10, 10) is the centre; (30, 30) lies outside the 20 × 20 bounds. Cases that are not hovered
    // still send an exit.
    if (hovered)
        node.mouseEnter (mouseEvent (node, {10.0f, 10.0f}));
    else
        node.mouseExit (mouseEvent (node, {30.0f, 30.0f}));
}
} // namespace

TEST (SidechainNode, ShowsTheInputStateThroughRingAndDiscAlphas)
{
    struct Case
    {
        const char* name;
        bool connected, enabled, active, hovered;
        float level;
        juce::uint32 ring, disc, halo;
    };

    // Combines the accent's RGB with a chosen alpha and composites it over the window.
    const auto cyan = [] (juce::uint32 alpha)
    { return over (window, (alpha << 24) | 0x00D4FFu); };

    // Hover adds 0x26 to both ring and disc alpha: 0x40 → 0x66 when off, 0x80 → 0xA6 when on. An
    // unconnected node shows only a grey ring, and only when hovered.
    for (const auto& c : {
             Case{"unconnected", false, true, false, false, 0.0f, window, window, window},
             Case{"unconnected, hovered", false, true, false, true, 0.0f, over (window, 0x26707580), window, window},
             Case{"off", true, false, false, false, 0.0f, cyan (0x40), window, window},
             Case{"off, hovered", true, false, false, true, 0.0f, cyan (0x66), window, window},
             Case{"on, silent", true, true, false, false, 0.0f, cyan (0x80), cyan (0x80), window},
             Case{"on, silent, hovered", true, true, false, true, 0.0f, cyan (0xA6), cyan (0xA6), window},
             Case{"on, signal, no ducking", true, true, true, false, 0.0f, over (cyan (0x1A), 0xCC00D4FF), over (cyan (0x1A), 0xCC00D4FF), cyan (0x1A)},
             Case{"on, full ducking", true, true, true, false, 1.0f, 0xFF00D4FF, 0xFF00D4FF, cyan (0x59)},
         })
    {
        // A fresh node for each case, so no earlier hover or level affects the pixels.
        SidechainNode node;
        node.setSize (20, 20);
        node.setConnected (c.connected);
        node.setEnabled (c.enabled);
        node.setActive (c.active);
        node.setLevel (c.level);
        enter (node, c.hovered);

        const auto seen = probe (node);
        EXPECT_TRUE (coloursMatch (seen.ring, c.ring)) << c.name;
        EXPECT_TRUE (coloursMatch (seen.disc, c.disc)) << c.name;
        EXPECT_TRUE (coloursMatch (seen.halo, c.halo)) << c.name;
    }
}

TEST (SidechainNode, ClickTogglesTheInputOnlyWhileASidechainIsConnected)
{
    SidechainNode node;
    node.setSize (20, 20);
    std::vector<bool> toggles;
    node.onToggle = [&] (bool on)
    { toggles.push_back (on); };

    // Unconnected, a click reports nothing and the disc stays undrawn.
    click (node, {10.0f, 10.0f});
    EXPECT_TRUE (toggles.empty());
    EXPECT_EQ (probe (node).disc, window);

    node.setConnected (true);
    // Connected but off: the click reports true.
    node.setEnabled (false);
    click (node, {10.0f, 10.0f});
    EXPECT_EQ (toggles, std::vector<bool>{true});
    // The node switches itself on as well: its disc now shows the 0x80 alpha of the "on, silent"
    // state.
    EXPECT_TRUE (coloursMatch (probe (node).disc, over (window, 0x8000D4FF)));

    // The second click reports false.
    click (node, {10.0f, 10.0f});
    EXPECT_EQ (toggles, (std::vector<bool>{true, false}));
}

TEST (SidechainNode, LevelStepsOfAtMostOneHundredthAreDropped)
{
    SidechainNode node;
    node.setSize (20, 20);
    node.setConnected (true);
    node.setActive (true);

    // Above 0.02 the disc is 0.7 + 0.3 x level with a wide halo; at or below it a flat 0.8.
    const auto accent = juce::Colour (0xFF00D4FFu);

    // 0.025 is above the 0.02 threshold, so the disc alpha is 0.7 + 0.3 × 0.025 = 0.7075 over a
    // halo at 0.155.
    node.setLevel (0.025f);
    const auto wide = probe (node).disc;
    const auto halo = over (window, accent.withAlpha (0.155f).getARGB());
    EXPECT_TRUE (coloursMatch (wide, over (halo, accent.withAlpha (0.7075f).getARGB())));

    node.setLevel (0.016f);
    // 0.016 lies only 0.009 below the last accepted 0.025, so it is dropped and the image is
    // unchanged, even though it is below 0.02.
    EXPECT_EQ (probe (node).disc, wide);

    node.setLevel (0.014f);
    // 0.014 lies 0.011 below 0.025, so it is taken: the flat 0.8 disc (0xCC) over the 0x1A halo.
    EXPECT_TRUE (coloursMatch (probe (node).disc, over (over (window, 0x1A00D4FF), 0xCC00D4FF)));
}
