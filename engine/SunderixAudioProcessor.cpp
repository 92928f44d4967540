/*
 * Hosts the plug-in: it declares a stereo main bus, an optional sidechain of up to two channels
 * and a stereo output. Each block it reads raw parameter values into InputSettings and the host
 * tempo from the play head. Latency is reported as the lookahead delay plus the fixed transform
 * length while spectral mode is on. The parameter tree is saved and restored as XML. prepareToPlay
 * sets the rate before taking a snapshot, because the latency depends on it.
 */
#include "engine/SunderixAudioProcessor.h"

#include "model/ParameterIDs.h"
#include "model/ParameterLayout.h"

namespace Sunderix
{
namespace
{
    // A parameter ID absent from the tree reads as 0, so a missing envelopeMode counts as spectral
    // mode and a missing enabled switch counts as off.
    float readRaw (juce::AudioProcessorValueTreeState& tree, const juce::String& id) noexcept
    {
        if (auto* value = tree.getRawParameterValue (id))
            return value->load (std::memory_order_relaxed);

        return 0.0f;
    }
} // namespace

SunderixAudioProcessor::SunderixAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Main", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, "Parameters", createParameterLayout())
{
    // A new instance starts on the spectral engine; saying so now lets a host that reads the
    // latency before activating the plug-in compensate from the first block.
    setLatencySamples (spectralLatencySamples);
}

SunderixAudioProcessor::~SunderixAudioProcessor() = default;

const juce::String SunderixAudioProcessor::getName() const
{
    return "Sunderix";
}

bool SunderixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo()
        || layouts.getMainInputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    const auto sidechainChannels = layouts.inputBuses.size() > 1 ? layouts.getNumChannels (true, 1) : 0;
    return sidechainChannels <= 2;
}

void SunderixAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // Blocks that arrive while this flag is set are cleared to silence instead of running with
    // half-updated state.
    preparing.store (true);
    currentSampleRate = sampleRate;
    takeParameterSnapshot();
    updateLatency();
    preparing.store (false);
}

void SunderixAudioProcessor::releaseResources()
{
}

void SunderixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // The clear is skipped when the buffer is already marked cleared.
    if (preparing.load())
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();

        return;
    }

    if (buffer.getNumChannels() < 2 || buffer.getNumSamples() == 0)
        return;

    queryHostTempo();
    takeParameterSnapshot();
}

void SunderixAudioProcessor::queryHostTempo()
{
    // Validity is reset each block, so the stored bpm counts only when the host supplied a tempo
    // for this block.
    hostTempoValid = false;

    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            if (const auto bpm = position->getBpm())
            {
                hostBpm = (float) *bpm;
                hostTempoValid = true;
            }
        }
    }
}

void SunderixAudioProcessor::takeParameterSnapshot()
{
    // A value above 0.5 selects envelope mode; anything else selects spectral mode. Only input 0's
    // switch and lookahead are read.
    const auto wantSpectral = ! (readRaw (parameters, ParameterIDs::envelopeMode) > 0.5f);
    inputSettings.enabled = readRaw (parameters, inputParamID (0, ParameterIDs::enabled)) > 0.5f;
    inputSettings.lookaheadMs = readRaw (parameters, inputParamID (0, ParameterIDs::lookahead));

    if (wantSpectral != spectralActive)
        spectralActive = wantSpectral;

    updateLatency();
}

int SunderixAudioProcessor::mainDelaySamples() const noexcept
{
    if (! inputSettings.enabled)
        return 0;

    // Negative lookahead is clamped to zero. For example, 5 ms at 48000 Hz gives 240 samples.
    return (int) std::round (juce::jmax (0.0f, inputSettings.lookaheadMs) * currentSampleRate / 1000.0);
}

void SunderixAudioProcessor::updateLatency()
{
    // For example, an enabled input with 5 ms at 48000 Hz in spectral mode gives 240 + 2048 = 2288
    // samples.
    const auto latency = mainDelaySamples() + (spectralActive ? spectralLatencySamples : 0);

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

juce::AudioProcessorEditor* SunderixAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void SunderixAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void SunderixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameters.state.getType()))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

} // namespace Sunderix

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Sunderix::SunderixAudioProcessor();
}
