/*
 * Declares the plug-in instance, which takes no MIDI, has no tail and exposes a single unnamed
 * program. It also exposes the parameter tree, the current rate, the chosen mode, the host tempo
 * and input 0's settings. The spectral engine's fixed analysis length is a public constant, so
 * latency reports can add it to the lookahead delay.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/InputSettings.h"
#include "engine/ReductionSlot.h"
#include "engine/SpectrumExchange.h"

#include <array>
#include <atomic>

namespace Sunderix
{
/** The plug-in instance a host creates: identity, buses, parameters, the lifecycle and latency. */
class SunderixAudioProcessor : public juce::AudioProcessor
{
public:
    /** The spectral engine's analysis length: the fixed part of its latency. */
    static constexpr int spectralLatencySamples = 2048;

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
    const juce::String getProgramName (int) override { return {}; }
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
    const juce::String& getSidechainLabel() const noexcept { return sidechainLabel; }
    double getCurrentSampleRate() const noexcept { return currentSampleRate; }
    bool isSpectralActive() const noexcept { return spectralActive; }
    bool isHostTempoValid() const noexcept { return hostTempoValid; }
    float getHostBpm() const noexcept { return hostBpm; }
    const InputSettings& getInputSettings() const noexcept { return inputSettings; }

    /** Applies the latency rule and tells the host when the value changed. */
    void updateLatency();

private:
    void queryHostTempo();
    void takeParameterSnapshot();
    int mainDelaySamples() const noexcept;

    bool sidechainActive = false;
    bool sidechainConnected = false;
    // Built in the constructor's initialiser list from createParameterLayout. Every snapshot reads
    // its raw values.
    juce::AudioProcessorValueTreeState parameters;
    // Starts false, but each parameter snapshot sets it from the envelope-mode parameter.
    bool spectralActive = false;
    InputSettings inputSettings;
    // Used for the lookahead-to-samples conversion until prepareToPlay stores the host's rate.
    double currentSampleRate = 44100.0;
    // Atomic because prepareToPlay writes it while processBlock may read it.
    std::atomic<bool> preparing { false };
    juce::String sidechainLabel { "SC" };
    bool hostTempoValid = false;
    // Meaningful only while hostTempoValid is true; otherwise it keeps its last value or the 120
    // default.
    float hostBpm = 120.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SunderixAudioProcessor)
};

} // namespace Sunderix
