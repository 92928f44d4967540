#include "BareXServer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    // The window tests open real top-level windows: JUCE's message manager runs on this thread,
    // as in a DAW, and the X display comes from the environment (ctest starts a private Xvfb).
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        SunderixTest::internWindowManagerAtoms();

    juce::ScopedJuceInitialiser_GUI juce;

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
