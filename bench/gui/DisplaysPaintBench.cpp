// Paint and timer costs of the analyser, the shape editor and the envelope strip, each painted
// into an image with the software renderer at 100 % and 150 % and reported as a share of a frame.

#include "GuiBench.h"

#include "displays/EnvelopeVisualizer.h"
#include "displays/SpectralShapeEditor.h"
#include "displays/SpectrumAnalyzer.h"
#include "plugin/SunderixAudioProcessor.h"

namespace
{
using namespace Sunderix;

void setParameter (SunderixAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.getParameters().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** A processor that has run a second of noise with a kick-like sidechain, so that its exchange
    holds real spectra of both signals, with both sidechain filters on and the "Spectral" band mode.
*/
struct LiveProcessor
{
    LiveProcessor()
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        processor.setBusesLayout (layout);
        setParameter (processor, "input0_bandMode", 0.0f);
        setParameter (processor, "input0_duckAmount", 50.0f);
        setParameter (processor, "input0_hpEnabled", 1.0f);
        setParameter (processor, "input0_lpEnabled", 1.0f);
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }

    /** Runs blocks of 512 samples and calls tick after each. */
    template <typename Tick>
    void run (int numBlocks, Tick tick)
    {
        juce::AudioBuffer<float> buffer (4, 512);
        juce::MidiBuffer midi;
        juce::Random random (3);

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto t = (double) (block * 512 + i) / 48000.0;
                const auto noise = 0.3f * (random.nextFloat() - 0.5f);
                buffer.setSample (0, i, noise);
                buffer.setSample (1, i, noise);
                const auto kick = 0.8f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 80.0 * t) + 0.1f * noise;
                buffer.setSample (2, i, kick);
                buffer.setSample (3, i, kick);
            }

            processor.processBlock (buffer, midi);
            tick();
        }
    }

    SunderixAudioProcessor processor;
};

struct LiveAnalyzer
{
    LiveAnalyzer()
    {
        analyzer.setBounds (0, 0, 732, 325);
        analyzer.setExchange (&live.processor.getSpectrumExchange());
        analyzer.setParameterState (&live.processor.getParameterReferences());
        analyzer.setInputIndex (0);
        live.run (100, [this]
                  { analyzer.timerCallback(); });
    }

    LiveProcessor live;
    SpectrumAnalyzer analyzer;
};

void analyzerPaint (benchmark::State& state)
{
    LiveAnalyzer rig;
    SunderixBench::measurePaint (state, rig.analyzer, (float) state.range (0) / 100.0f);
}

void analyzerTick (benchmark::State& state)
{
    // The costly tick is one with a new frame: a copy of the live exchange whose counter moves every time.
    LiveAnalyzer rig;
    SpectrumExchange exchange;
    const auto& source = rig.live.processor.getSpectrumExchange();
    for (size_t i = 0; i < exchange.frames.size(); ++i)
    {
        exchange.frames[i].outputMagnitudes.copyFrom (source.frames[i].outputMagnitudes);
        exchange.frames[i].sidechainMagnitudes.copyFrom (source.frames[i].sidechainMagnitudes);
        exchange.frames[i].binReduction.copyFrom (source.frames[i].binReduction);
        exchange.frames[i].sidechainSource.store (source.frames[i].sidechainSource.load());
        exchange.frames[i].sampleRate.store (source.frames[i].sampleRate.load());
    }
    exchange.publishedFrame.store (source.publishedFrame.load());
    exchange.duckingDepth.store (0.3f);
    rig.analyzer.setExchange (&exchange);

    SunderixBench::measure (state, [&]
                            {
        exchange.frameCounter.fetch_add (1);
        rig.analyzer.timerCallback(); });
}

void shapeEditorPaint (benchmark::State& state)
{
    std::array<SpectralShape, 1> shapes;
    shapes[0].prepare (48000.0);
    SpectralShapeEditor editor;
    editor.shapes = &shapes;
    editor.setBounds (0, 0, 732, 325);
    editor.setShapeActive (true);

    const ShapeFilterType kinds[] = {ShapeFilterType::LowShelf, ShapeFilterType::Bell, ShapeFilterType::Bell, ShapeFilterType::Bell, ShapeFilterType::Bell, ShapeFilterType::HighShelf};

    for (int i = 0; i < maxShapePoints; ++i)
        shapes[0].addPoint (60.0f * std::pow (2.5f, (float) i), 3.0f + (float) i, 0.7f + 0.3f * (float) i, kinds[i]);

    // Hovering the third node highlights it: width bar, handles, glow and readout.
    const auto node = editor.nodePosition (shapes[0].getPoint (2));
    editor.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), node, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &editor, &editor, juce::Time(), node, juce::Time(), 0, false));

    SunderixBench::measurePaint (state, editor, (float) state.range (0) / 100.0f);
}

void envelopePaint (benchmark::State& state)
{
    SpectrumExchange exchange;
    EnvelopeVisualizer strip;
    strip.setBounds (0, 0, 732, 130);
    strip.setExchange (&exchange);

    for (int i = 0; i < EnvelopeVisualizer::historySize; ++i)
    {
        const auto ducked = (i / 16) % 2 == 1;
        exchange.currentGain.store (ducked ? 0.3f : 1.0f);
        exchange.sidechainPeak.store (ducked ? 0.8f : 0.05f);
        strip.timerCallback();
    }

    SunderixBench::measurePaint (state, strip, (float) state.range (0) / 100.0f);
}
} // namespace

BENCHMARK (analyzerPaint)->Arg (100)->Arg (150)->Unit (benchmark::kMicrosecond);
BENCHMARK (analyzerTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (shapeEditorPaint)->Arg (100)->Arg (150)->Unit (benchmark::kMicrosecond);
BENCHMARK (envelopePaint)->Arg (100)->Arg (150)->Unit (benchmark::kMicrosecond);
