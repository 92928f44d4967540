#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/DisplayAnalysis.h"
#include "engine/FullscaleEngine.h"
#include "engine/InputSettings.h"
#include "engine/SpectralEngine.h"
#include "model/DefaultSampleRate.h"
#include "model/ParameterTable.h"
#include "model/ShapeWeightTable.h"
#include "plugin/ParameterSnapshot.h"
#include "plugin/SessionState.h"

#include <atomic>

namespace Sunderix
{
/** The plug-in instance a host creates. It owns the parameters, both ducking engines and the
    data published for the editor; once per block it takes a parameter snapshot, lets exactly
    one engine process, and publishes what happened.
*/
class SunderixAudioProcessor : public juce::AudioProcessor,
                               private juce::Timer
{
public:
    /** The spectral engine's analysis length: the fixed part of its latency. */
    static constexpr int spectralLatencySamples = SpectralEngine::fftSize;

    SunderixAudioProcessor();
    ~SunderixAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // Hosts list the one program by name; an empty one shows as an unnamed entry.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    /** Every parameter by key: the way the window reads and sets them. */
    const ParameterReferences& getParameterReferences() const noexcept { return snapshot.getValues(); }
    // The session's envelope and spectral shape; the window edits the shape on the message side
    // and publishes it to the audio thread through the weight table.
    GainEnvelope& getGainEnvelope() noexcept { return fullscaleEngine.getGainEnvelope(); }
    SpectralShape& getSpectralShape() noexcept { return spectralEngine.getShape(); }
    ShapeWeightTable& getShapeWeights() noexcept { return shapeWeights; }
    const SpectrumExchange& getSpectrumExchange() const noexcept { return analysis.getExchange(); }

    /** The reduction values of the latest processed block. */
    ReductionSlot getLatestReduction() const noexcept { return analysis.getLatestReduction(); }
    bool isSidechainConnected() const noexcept { return sidechainConnected.load(); }
    bool isSidechainActive() const noexcept { return sidechainActive.load(); }

    // Message side only, like the session that saves it.
    const juce::String& getSidechainLabel() const noexcept { return session.getSidechainLabel(); }
    void setSidechainLabel (const juce::String& newLabel) { session.setSidechainLabel (newLabel); }
    void setAnalysisInputIndex (int newIndex) noexcept { analysis.setInputIndex (newIndex); }

    /** How many session blocks have been restored so far, so that an open window can notice a
        restore (a reopened project, a preset) and show the restored shape.
    */
    int getRestoreCount() const noexcept { return restoreCount.load(); }

    bool isHostTempoValid() const noexcept { return hostTempoValid.load (std::memory_order_relaxed); }

private:
    // Tests and benchmarks look at the engines and the snapshot through it, between blocks.
    friend struct ProcessorInspector;

    static constexpr int latencyTimerHz = 20;

    /** The latency rule, for the engine the snapshot chose. */
    int latencyTheRuleGives() const noexcept;
    /** Applies the rule and tells the host at once, for a prepare or a restore. */
    void updateLatency();
    /** Applies the rule after a block's snapshot; a change reaches the host from the message
        thread.
    */
    void updateLatencyFromBlock();
    void applyWantedLatency();
    void timerCallback() override;
    void queryHostTempo();
    void takeParameterSnapshot();
    ParameterSnapshot::Tempo hostTempo() const noexcept;

    // Threads. The audio thread runs processBlock. The message side is the host's message
    // thread and JUCE's, where the window's timers run: construction, prepareToPlay,
    // releaseResources, the session's save and restore and every window edit. Each member below
    // says which side writes it and how the other reads it; "one owner at a time" means that
    // the host never runs the two sides' calls on it at once (no block runs while it prepares or
    // releases, and a restore runs the snapshot only while no block can run).

    // Audio thread, a store a block; the window's timer loads them.
    std::atomic<bool> sidechainActive{false};
    std::atomic<bool> sidechainConnected{false};

    // The parameters' values are JUCE's atomics: the host, the window and a restore write them,
    // the snapshot loads them.
    juce::AudioProcessorValueTreeState parameters;

    // One owner at a time: the audio thread while prepared, otherwise prepareToPlay or a
    // restore. The window reaches only the spectral engine's shape, on the message side (below).
    FullscaleEngine fullscaleEngine;
    SpectralEngine spectralEngine;

    // With the engines' owner: the parameters as the engines take them, and which engine runs.
    ParameterSnapshot snapshot{parameters};
    bool spectralActive = false;
    double currentSampleRate = defaultSampleRate;

    // Raised by the snapshot when the running engine changes; the next block takes them (exchange).
    std::atomic<bool> spectralResetPending{false};
    std::atomic<bool> fullscaleResetPending{false};

    // Audio thread publishes, the window's timers read, by the rules inside.
    DisplayAnalysis analysis;

    // Message side writes (a window edit, a restore, a prepare), the audio thread reads once a
    // transform hop: a double buffer with an index flip (see ShapeWeightTable).
    ShapeWeightTable shapeWeights;

    // Message side writes; processBlock loads it and writes silence while a prepare runs.
    std::atomic<bool> preparing{false};
    // Message side: true between prepareToPlay and releaseResources, while the host may be running
    // blocks; a restore loads it to leave the snapshot to the audio thread.
    std::atomic<bool> prepared{false};

    // Message side only: the session's save and restore.
    SessionState session{parameters, snapshot.getValues(), spectralEngine.getShape(), shapeWeights, fullscaleEngine.getGainEnvelope()};

    // A restore increments it once the restored shape is in place; the window's timer loads it
    // and only then reads the spectral engine's shape.
    std::atomic<int> restoreCount{0};

    // The latency the rule asks for: whoever runs the snapshot stores it; a prepare or a restore
    // hands it to JUCE at once, a block leaves that to the latency timer on the message thread.
    std::atomic<int> wantedLatency{spectralLatencySamples};
    // The message thread, as the constructor or the timer found it; none until then.
    std::atomic<juce::Thread::ThreadID> messageThread{nullptr};

    // Audio thread, one store a block from the host's play head; the window's timer loads the
    // flag, the snapshot (or a restore, between blocks) the tempo.
    std::atomic<bool> hostTempoValid{false};
    std::atomic<float> hostBpm{120.0f};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SunderixAudioProcessor)
};

} // namespace Sunderix
