#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    // The model and the engines run on no message manager: nothing of JUCE's is initialised here,
    // as on an audio thread.
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
