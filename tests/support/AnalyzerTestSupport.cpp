/*
 * Builds a spectrum analyser onto a processor harness prepared for 512-sample blocks. It feeds
 * audio in 2048-sample slices and calls the analyser's timer callback by hand after each slice.
 */
#include "support/AnalyzerTestSupport.h"

namespace SunderixTest
{
AnalyzerRig::AnalyzerRig (int sidechainChannels, double sampleRate)
    : harness (sidechainChannels)
{
    harness.prepare (sampleRate, 512);
    analyzer.setBounds (0, 0, 732, 325);
    analyzer.setExchange (&harness.processor.getSpectrumExchange());
    analyzer.setParameterState (&harness.processor.getParameterReferences());
    analyzer.setInputIndex (0);
}

void AnalyzerRig::feed (const Signal& main, const Signal& sidechain)
{
    constexpr int slice = 2048;

    // A trailing partial slice is dropped. With 5000 samples, slices start at 0 and 2048, and the
    // last 904 samples are never processed.
    for (size_t start = 0; start + slice <= main.size(); start += slice)
    {
        const Signal part (main.begin() + (long) start, main.begin() + (long) (start + slice));
        const auto scEnd = std::min (sidechain.size(), start + slice);
        // A shorter sidechain gives a shorter part, or an empty one once it runs out.
        const Signal scPart = start < sidechain.size() ? Signal (sidechain.begin() + (long) start, sidechain.begin() + (long) scEnd) : Signal{};
        harness.render (part, part, scPart, {512});
        analyzer.timerCallback();
    }
}

} // namespace SunderixTest
