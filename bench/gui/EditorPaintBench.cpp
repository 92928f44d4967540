// A full paint of the plug-in window with live data, as a host's message thread pays for it at
// the 100 % and 150 % window scales.

#include "GuiBench.h"

#include "model/ParameterTable.h"
#include "plugin/SunderixAudioProcessor.h"
#include "plugin/SunderixAudioProcessorEditor.h"

#include <cmath>

namespace
{
using namespace Sunderix;

/** A processor that has ducked a noise bed under a kick for a few seconds, with both sidechain
    filters on, spectral ducking and six shape nodes, and a window whose timers have followed it.
*/
struct LiveWindow
{
    LiveWindow()
    {
        processor.setPlayConfigDetails (4, 2, 48000.0, blockSize);
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        processor.setBusesLayout (layout);
        processor.prepareToPlay (48000.0, blockSize);

        for (const auto& [id, value] : {std::pair<juce::String, float>{parameterID (ParameterKey::hpEnabled), 1.0f},
                                        {parameterID (ParameterKey::lpEnabled), 1.0f},
                                        {parameterID (ParameterKey::bandMode), 0.0f}})
            processor.getParameters().getParameter (id)->setValueNotifyingHost (value);

        editor = std::make_unique<SunderixAudioProcessorEditor> (processor);

        for (int i = 0; i < 6; ++i)
            editor->getEditorShape().addPoint (60.0f * std::pow (2.5f, (float) i), 3.0f + (float) i, 1.0f, ShapeFilterType::Bell);

        editor->pushShapeToProcessor (0);

        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);
        juce::int64 t = 0;

        // Three seconds of audio, with the window's timers following the audio clock.
        for (int block = 0; block < 3 * 48000 / blockSize; ++block)
        {
            for (int i = 0; i < blockSize; ++i, ++t)
            {
                const auto bed = 0.3f * (random.nextFloat() * 2.0f - 1.0f);
                const auto phase = (int) (t % 24000);
                const auto kick = phase < 4800 ? 0.8f * std::sin ((float) phase * 0.0131f) : 0.0f;
                buffer.setSample (0, i, bed);
                buffer.setSample (1, i, bed);
                buffer.setSample (2, i, kick);
                buffer.setSample (3, i, kick);
            }

            processor.processBlock (buffer, midi);
            editor->getSpectrumAnalyzer().timerCallback();

            if (block % 3 == 0)
            {
                editor->getEnvelopeDisplay().timerCallback();
                editor->getMeter().timerCallback();
                editor->getParameterPanel().timerCallback();
            }

            if (block % 6 == 0)
                editor->timerCallback();
        }
    }

    static constexpr int blockSize = 512;
    SunderixAudioProcessor processor;
    std::unique_ptr<SunderixAudioProcessorEditor> editor;
};

void editorPaint (benchmark::State& state)
{
    static LiveWindow window;
    const auto percent = (int) state.range (0);
    window.editor->setSize (780 * percent / 100, 740 * percent / 100);
    SunderixBench::measurePaint (state, *window.editor, 1.0f);
}
} // namespace

BENCHMARK (editorPaint)->Arg (100)->Arg (150)->Unit (benchmark::kMillisecond);
