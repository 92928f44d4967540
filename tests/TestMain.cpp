#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    // Parameters, value trees, components, timers and plug-in hosting all expect JUCE's message
    // manager on this (the main) thread, as in a DAW. Nothing here opens a window.
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
