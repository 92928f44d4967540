// The built VST3 bundle's window, opened the way a host opens it: in a top-level window of the
// host's own, on a real X display, while another thread processes audio with a sidechain.

#include <gtest/gtest.h>

#include "../HostedPlugin.h"
#include "HostedWindow.h"
#include "LiveSignal.h"
#include "plugin/EditorLayout.h"
#include "tools/presets/HostedComponentState.h"

#include <atomic>
#include <thread>

using namespace SunderixHostTest;

namespace
{
/** Processes blocks of a noise bed with a kick-like sidechain until stopped, as a host's audio
    thread does while the window is open.
*/
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& instanceToRun)
        : instance (instanceToRun)
    {
        thread = std::thread ([this]
                              { run(); });
    }

    ~AudioThread()
    {
        running.store (false);
        thread.join();
    }

    int blocksProcessed() const noexcept { return blocks.load(); }

private:
    void run()
    {
        const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (7);
        juce::int64 t = 0;

        while (running.load())
        {
            SunderixTest::fillBedAndKick (buffer, blockSize, random, t);

            instance.processBlock (buffer, midi);
            blocks.fetch_add (1);

            // Roughly real time, so the window sees a living signal rather than a flood.
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    static constexpr int blockSize = 512;
    juce::AudioPluginInstance& instance;
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread thread;
};

juce::File artefactDirectory()
{
    auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("window-artefacts");
    dir.createDirectory();
    return dir;
}

/** Captures the screen area of a top-level window through the X server, as a user sees it. */
juce::Image captureWindow (juce::Component& window, const juce::String& name)
{
    const auto file = artefactDirectory().getChildFile (name + ".png");
    const auto area = window.getScreenBounds();
    file.deleteFile();

    juce::ChildProcess import;
    const auto geometry = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY());

    if (!import.start (juce::StringArray{"import", "-window", "root", "-crop", geometry, "+repage", file.getFullPathName()}))
        return {};

    import.waitForProcessToFinish (20000);
    return juce::ImageFileFormat::loadFrom (file);
}

/** The whole screen, as the X server shows it. */
juce::Image captureScreen (const juce::String& name)
{
    const auto file = artefactDirectory().getChildFile (name + ".png");
    file.deleteFile();

    juce::ChildProcess import;

    if (!import.start (juce::StringArray{"import", "-window", "root", file.getFullPathName()}))
        return {};

    import.waitForProcessToFinish (20000);
    return juce::ImageFileFormat::loadFrom (file);
}

/** Moves the X pointer to a screen position and clicks the left button there, as a user does. */
bool clickAt (juce::Point<int> screenPosition)
{
    juce::ChildProcess xdotool;

    if (!xdotool.start (juce::StringArray{"xdotool", "mousemove", juce::String (screenPosition.x), juce::String (screenPosition.y), "click", "1"}))
        return false;

    return xdotool.waitForProcessToFinish (5000) && xdotool.getExitCode() == 0;
}

/** The bounding box of the pixels of exactly one colour inside an area of an image. */
juce::Rectangle<int> findColourBounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    juce::Rectangle<int> found;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getARGB() == colour.getARGB())
                found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({x, y, 1, 1});

    return found;
}

juce::Colour pixel (const juce::Image& image, juce::Point<int> p)
{
    return image.getPixelAt (p.x, p.y);
}

bool near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs ((int) actual.getRed() - (int) expected.getRed()) <= tolerance
           && std::abs ((int) actual.getGreen() - (int) expected.getGreen()) <= tolerance
           && std::abs ((int) actual.getBlue() - (int) expected.getBlue()) <= tolerance;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> predicate)
{
    auto count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;

    return count;
}

bool isAccentCyan (juce::Colour c)
{
    return c.getBlue() > 150 && c.getGreen() > 120 && c.getRed() < 80;
}

/** What is wrong with the probe pixels a user would notice first, for a window of the given
    size: nothing, once it looks right.
*/
juce::StringArray windowProblems (const juce::Image& image, int width, int height, bool expectOutputCurve)
{
    juce::StringArray problems;

    if (!image.isValid() || image.getWidth() != width || image.getHeight() != height)
    {
        problems.add ("captured " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight()) + ", not " + juce::String (width) + " x " + juce::String (height));
        return problems;
    }

    const auto layout = Sunderix::computeEditorLayout (width, height);
    const auto s = layout.scale;

    // Plain background between the analyser and the envelope strip.
    const juce::Point<int> gap{width / 2, (layout.analyser.getBottom() + layout.envelope.getY()) / 2};

    if (!near (pixel (image, gap), juce::Colour (0xFF0A0A0Cu), 2))
        problems.add ("background " + pixel (image, gap).toDisplayString (true));

    // The header band, between the header's switches and the scale box, halfway down.
    const juce::Point<int> header{(layout.envelopeNote.getRight() + layout.scaleBox.getX()) / 2, (int) (32.0f * s)};
    const auto expectedHeader = juce::Colour (0xFF1A1C20u).overlaidWith (juce::Colour (0x1A1A1C20u).interpolatedWith (juce::Colour (0x66252830u), 0.5f));

    if (!near (pixel (image, header), expectedHeader, 4))
        problems.add ("header " + pixel (image, header).toDisplayString (true));

    // The title is drawn in the accent.
    if (countPixels (image, layout.title, isAccentCyan) <= 10)
        problems.add ("no title");

    // The parameter panel's body: a raised surface, lighter than the background.
    const juce::Point<int> panelBody{layout.panel.getX() + (int) (10.0f * s), layout.panel.getCentreY()};
    const auto body = pixel (image, panelBody);

    if (body.getRed() <= 0x10 || body.getRed() >= 0x34 || body.getBlue() <= body.getRed())
        problems.add ("panel body " + body.toDisplayString (true));

    // The output spectrum rises from the analyser's bottom edge: its stroke in the accent and,
    // below it, its fill (the accent at alpha 0x33 over the background).
    if (expectOutputCurve)
    {
        const auto fill = juce::Colour (0xFF0A0A0Cu).overlaidWith (juce::Colour (0x3300D4FFu));
        const auto isOutputSpectrum = [fill] (juce::Colour c)
        { return isAccentCyan (c) || near (c, fill, 6); };

        if (countPixels (image, layout.analyser.withTrimmedTop (layout.analyser.getHeight() / 2), isOutputSpectrum) <= layout.analyser.getWidth() * 4)
            problems.add ("no output spectrum");
    }

    return problems;
}

/** Captures the window until the condition holds of the capture, for at most ten seconds, and
    gives the last capture.
*/
juce::Image captureWhen (juce::Component& window, const juce::String& name, const std::function<bool (const juce::Image&)>& condition)
{
    juce::Image image;
    waitUntil ([&]
               {
                   image = captureWindow (window, name);
                   return image.isValid() && condition (image); });
    return image;
}

/** Captures the window until it looks right, and says what is still wrong if it never does. */
void expectWindowLooksRight (juce::Component& window, const juce::String& name, int width, int height, bool expectOutputCurve, const juce::String& what)
{
    juce::StringArray problems;
    captureWhen (window,
                 name,
                 [&] (const juce::Image& image)
                 {
                     problems = windowProblems (image, width, height, expectOutputCurve);
                     return problems.isEmpty();
                 });
    EXPECT_TRUE (problems.isEmpty()) << what << ": " << problems.joinIntoString ("; ");
}

class HostedWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}), juce::String()) << "the window tests need an X display";

        plugin = std::make_unique<HostedPlugin> (Format::vst3, 48000.0, 512);
        ASSERT_NE (plugin->instance, nullptr) << plugin->error;
        (*plugin)->enableAllBuses();
        (*plugin)->prepareToPlay (48000.0, 512);
        audio = std::make_unique<AudioThread> (**plugin);
    }

    void TearDown() override
    {
        audio.reset();

        if (plugin != nullptr && plugin->instance != nullptr)
            (*plugin)->releaseResources();

        plugin.reset();
    }

    /** Opens the plug-in's editor in a top-level window of its own, at a fixed screen position. */
    Window openWindow()
    {
        Window editor ((*plugin)->createEditorIfNeeded());

        if (editor != nullptr)
        {
            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (0);
            editor->setVisible (true);
            waitUntil ([&]
                       { return editor->isShowing(); });
        }

        return editor;
    }

    std::unique_ptr<HostedPlugin> plugin;
    std::unique_ptr<AudioThread> audio;
};
} // namespace

TEST_F (HostedWindow, OpensAtItsDesignSizeAndDrawsTheWindowWithLiveSpectra)
{
    auto editor = openWindow();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), Sunderix::editorBaseWidth);
    EXPECT_EQ (editor->getHeight(), Sunderix::editorBaseHeight);

    // Enough audio for several published spectra and the displays' smoothing.
    EXPECT_TRUE (waitUntil ([&]
                            { return audio->blocksProcessed() > 50; }));
    expectWindowLooksRight (*editor, "window-100", 780, 740, true, "opened at 100 %");
    editor.reset();
}

TEST_F (HostedWindow, TheHostResizesItToEveryScale)
{
    auto editor = openWindow();
    ASSERT_NE (editor, nullptr);

    struct Case
    {
        int percent, width, height;
    };

    for (const auto& c : {Case{50, 390, 370}, Case{75, 585, 555}, Case{150, 1170, 1110}, Case{100, 780, 740}})
    {
        editor->setSize (c.width, c.height);
        EXPECT_TRUE (drainMessages());

        EXPECT_EQ (editor->getWidth(), c.width) << c.percent << " %";
        EXPECT_EQ (editor->getHeight(), c.height) << c.percent << " %";
        expectWindowLooksRight (*editor, "host-resized-" + juce::String (c.percent), c.width, c.height, true, "resized by the host to " + juce::String (c.percent) + " %");
    }
}

TEST_F (HostedWindow, TheScaleBoxResizesTheHostWindow)
{
    auto editor = openWindow();
    ASSERT_NE (editor, nullptr);

    struct Case
    {
        int itemIndex, percent, width, height;
    };

    for (const auto& c : {Case{3, 50, 390, 370}, Case{2, 75, 585, 555}, Case{1, 100, 780, 740}})
    {
        // A user's click on the scale box opens its menu; a second click picks an entry.
        const auto layout = Sunderix::computeEditorLayout (editor->getWidth(), editor->getHeight());
        const auto box = layout.scaleBox + editor->getScreenPosition();
        ASSERT_TRUE (clickAt (box.getCentre()));

        // The menu is found on screen as the user sees it: its rows share the popup background.
        // It has settled once two captures in a row find it in the same place.
        juce::Rectangle<int> menu, previous;
        waitUntil ([&]
                   {
                       previous = menu;
                       const auto screen = captureScreen ("scale-box-menu-" + juce::String (c.percent));
                       menu = findColourBounds (screen, {box.getX() - 40, box.getBottom(), 300, 200}, juce::Colour (0xFF1A1A1Au));
                       return !menu.isEmpty() && menu == previous; });

        ASSERT_FALSE (menu.isEmpty()) << "the scale box's menu did not open";
        const auto rowHeight = menu.getHeight() / 3;
        ASSERT_TRUE (clickAt ({menu.getX() + 20, menu.getY() + rowHeight * (c.itemIndex - 1) + rowHeight / 2}));
        waitUntil ([&]
                   { return editor->getWidth() == c.width; });

        EXPECT_EQ (editor->getWidth(), c.width) << c.percent << " %";
        EXPECT_EQ (editor->getHeight(), c.height) << c.percent << " %";
        expectWindowLooksRight (*editor, "scale-box-" + juce::String (c.percent), c.width, c.height, false, "scale box set to " + juce::String (c.percent) + " %");
    }
}

TEST_F (HostedWindow, OpensAndClosesTwentyTimesWhileAudioRuns)
{
    for (int i = 0; i < 20; ++i)
    {
        auto editor = openWindow();
        ASSERT_NE (editor, nullptr) << "opening " << i;
        EXPECT_TRUE (drainMessages());
        editor.reset();
        EXPECT_TRUE (drainMessages());
    }

    const auto before = audio->blocksProcessed();
    EXPECT_TRUE (waitUntil ([&]
                            { return audio->blocksProcessed() > before; }))
        << "the audio thread kept running";
}

TEST_F (HostedWindow, AFactoryPresetLoadedByTheHostShowsInTheOpenWindow)
{
    auto editor = openWindow();
    ASSERT_NE (editor, nullptr);

    const auto layout = Sunderix::computeEditorLayout (editor->getWidth(), editor->getHeight());
    const auto before = captureWhen (*editor, "preset-before", [&] (const juce::Image& image)
                                     { return countPixels (image, layout.title, isAccentCyan) > 10; });
    ASSERT_TRUE (before.isValid());
    EXPECT_EQ (countPixels (before, layout.spectralButton, isAccentCyan), 0) << "SPECTRAL is off by default";

    // What a host's preset browser does with the file the build made.
    juce::MemoryBlock preset;
    ASSERT_TRUE (juce::File (SUNDERIX_VSTPRESET_DIR).getChildFile ("Spectral Bass Carve.vstpreset").loadFileAsData (preset));
    ASSERT_TRUE (Sunderix::HostedComponentState::setVstPreset (**plugin, preset));

    // The header follows the preset's "Spectral" band mode on a tick of the window's timer.
    const auto after = captureWhen (*editor, "preset-spectral-bass-carve", [&] (const juce::Image& image)
                                    { return countPixels (image, layout.spectralButton, isAccentCyan) > 10; });
    ASSERT_TRUE (after.isValid());
    EXPECT_GT (countPixels (after, layout.spectralButton, isAccentCyan), 10);

    // The shape editor is active: its 0 dB guide line crosses the analyser at half its height.
    const juce::Point<int> guide{layout.analyser.getX() + 40, layout.analyser.getY() + layout.analyser.getHeight() / 2};
    EXPECT_NE (pixel (after, guide).getARGB(), pixel (before, guide).getARGB());

    // The preset's low shelf at 150 Hz, 12 dB deep: its dot sits on the analyser's bottom edge,
    // in the muted blue of the shape's nodes.
    const auto nodeX = layout.analyser.getX() + juce::roundToInt (std::log10 (150.0f / 20.0f) / 3.0f * (float) layout.analyser.getWidth());
    const auto isNodeBlue = [] (juce::Colour c)
    { return c.getRed() > 60 && c.getRed() < 130 && c.getBlue() > 150 && c.getBlue() - c.getRed() > 50; };
    EXPECT_GT (countPixels (after, {nodeX - 6, layout.analyser.getBottom() - 6, 13, 6}, isNodeBlue), 5);
}

namespace
{
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    auto count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

/** Moves the X pointer out of the window, so that nothing in it shows a hover. */
bool movePointerAway()
{
    juce::ChildProcess xdotool;
    return xdotool.start (juce::StringArray{"xdotool", "mousemove", "1", "1"}) && xdotool.waitForProcessToFinish (5000) && xdotool.getExitCode() == 0;
}
} // namespace

TEST_F (HostedWindow, TheEnvelopeSwitchSetsTheModeMovesTheLatencyAndDimsSpectralAndOffRestoresTheHeader)
{
    auto editor = openWindow();
    ASSERT_NE (editor, nullptr);
    auto& instance = **plugin;
    auto* envelopeMode = findParameter (instance, "Envelope Mode");
    ASSERT_NE (envelopeMode, nullptr);
    ASSERT_TRUE (waitUntil ([&]
                            { return instance.getLatencySamples() == 2048; }))
        << "the spectral engine's latency at first";

    const auto layout = Sunderix::computeEditorLayout (editor->getWidth(), editor->getHeight());
    const juce::Rectangle<int> header{0, 0, editor->getWidth(), layout.analyser.getY()};
    ASSERT_TRUE (movePointerAway());
    const auto before = captureWhen (*editor, "envelope-before", [&] (const juce::Image& image)
                                     { return countPixels (image, layout.title, isAccentCyan) > 10; })
                            .getClippedImage (header);
    ASSERT_TRUE (before.isValid());
    EXPECT_EQ (countPixels (before, layout.envelopeButton, isAccentCyan), 0) << "off by default";

    const auto clickSwitch = [&]
    { return clickAt (editor->localPointToGlobal (layout.envelopeButton.getCentre())); };

    ASSERT_TRUE (clickSwitch());
    EXPECT_TRUE (waitUntil ([&]
                            { return envelopeMode->getValue() > 0.5f; }))
        << "the click sets the parameter";
    EXPECT_TRUE (waitUntil ([&]
                            { return instance.getLatencySamples() == 0; }))
        << "no transform latency: " << instance.getLatencySamples();
    ASSERT_TRUE (movePointerAway());
    const auto on = captureWhen (*editor, "envelope-on", [&] (const juce::Image& image)
                                 { return countPixels (image, layout.envelopeNote, isAccentCyan) > 5; })
                        .getClippedImage (header);
    EXPECT_GT (countPixels (on, layout.envelopeButton, isAccentCyan), 10) << "the switch lights";
    EXPECT_GT (countPixels (on, layout.envelopeNote, isAccentCyan), 5) << "the note shows";
    EXPECT_GT (differingPixels (on.getClippedImage (layout.spectralButton), before.getClippedImage (layout.spectralButton)), 20)
        << "SPECTRAL is dimmed";

    ASSERT_TRUE (clickSwitch());
    EXPECT_TRUE (waitUntil ([&]
                            { return envelopeMode->getValue() < 0.5f; }));
    EXPECT_TRUE (waitUntil ([&]
                            { return instance.getLatencySamples() == 2048; }));
    ASSERT_TRUE (movePointerAway());
    const auto offAgain = captureWhen (*editor, "envelope-off-again", [&] (const juce::Image& image)
                                       { return differingPixels (image.getClippedImage (header), before) == 0; });
    EXPECT_EQ (differingPixels (offAgain.getClippedImage (header), before), 0) << "off again, the header is as it was";

    // A factory preset that turns envelope mode on, loaded by the host while the window is open.
    juce::MemoryBlock preset;
    ASSERT_TRUE (juce::File (SUNDERIX_VSTPRESET_DIR).getChildFile ("Podcast Voice-Over Duck.vstpreset").loadFileAsData (preset));
    ASSERT_TRUE (Sunderix::HostedComponentState::setVstPreset (instance, preset));
    EXPECT_TRUE (waitUntil ([&]
                            { return envelopeMode->getValue() > 0.5f; }));
    const auto podcast = captureWhen (*editor, "envelope-preset", [&] (const juce::Image& image)
                                      { return countPixels (image, layout.envelopeNote, isAccentCyan) > 5; })
                             .getClippedImage (header);
    EXPECT_GT (countPixels (podcast, layout.envelopeButton, isAccentCyan), 10) << "the preset's envelope mode shows";
    EXPECT_GT (countPixels (podcast, layout.envelopeNote, isAccentCyan), 5);
}
