// Paint and timer costs of the window's components, each reported as a share of a 60 Hz frame.
// Run: build/<tree>/bench/sunderix-gui-bench

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    // Components and fonts need JUCE's message manager; painting goes into images, no window.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
