#include "plugin/SunderixAudioProcessor.h"
#include "model/StoredNames.h"
#include "plugin/ParameterLayout.h"
#include "plugin/SunderixAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Sunderix
{
namespace
{
/** A host's bad sample must not poison the transform rings, filters and envelopes for ever. */
void replaceNonFiniteSamples (float* samples, int numSamples) noexcept
{
    // Almost every block is clean, so a scan the compiler vectorises comes first: a float is
    // infinite or NaN exactly when all its exponent bits are set.
    constexpr std::uint32_t exponentBits = 0x7f800000u;
    std::uint32_t largestExponent = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        largestExponent = std::max (largestExponent, bits & exponentBits);
    }

    if (largestExponent != exponentBits)
        return;

    for (int i = 0; i < numSamples; ++i)
        if (!std::isfinite (samples[i]))
            samples[i] = 0.0f;
}
} // namespace

SunderixAudioProcessor::SunderixAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Main", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, StoredNames::session, createParameterLayout())
{
    // A new instance starts on the spectral engine; saying so now lets a host that reads the
    // latency before activating the plug-in compensate from the first block.
    setLatencySamples (spectralLatencySamples);

    // Hands a latency change made on another thread (a block, a host's worker) to the host.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
    {
        if (messageManager->isThisTheMessageThread())
            messageThread.store (juce::Thread::getCurrentThreadId());

        startTimerHz (latencyTimerHz);
    }
}

SunderixAudioProcessor::~SunderixAudioProcessor()
{
    stopTimer();
}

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

//==============================================================================
void SunderixAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    preparing.store (true);
    currentSampleRate = sampleRate;
    const auto maximumBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);

    fullscaleEngine.prepare (sampleRate, maximumBlockSize);

    spectralEngine.prepare (sampleRate, maximumBlockSize);
    spectralEngine.setWeightTable (&shapeWeights);
    // The shape keeps its nodes across a prepare; its weights now belong to the new rate.
    shapeWeights.copyFrom (spectralEngine.getShape().getActiveWeights());

    takeParameterSnapshot();

    // Both engines start from the exact values, whatever the snapshot's jitter threshold kept.
    snapshot.adoptExactly (hostTempo());
    fullscaleEngine.configure (snapshot.getInputSettings());
    spectralEngine.configure (snapshot.getInputSettings());
    fullscaleEngine.updateLookahead();
    spectralEngine.updateLookahead();
    updateLatency();

    analysis.prepare (sampleRate);

    prepared.store (true);
    preparing.store (false);
}

void SunderixAudioProcessor::releaseResources()
{
    prepared.store (false);
    analysis.reset();
}

//==============================================================================
void SunderixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (preparing.load())
    {
        if (!buffer.hasBeenCleared())
            buffer.clear();

        return;
    }

    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() < 2 || numSamples == 0)
        return;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        replaceNonFiniteSamples (buffer.getWritePointer (c), numSamples);

    queryHostTempo();
    takeParameterSnapshot();
    updateLatencyFromBlock();

    if (fullscaleResetPending.exchange (false))
        fullscaleEngine.reset();

    if (spectralResetPending.exchange (false))
        spectralEngine.reset();

    // The sidechain bus's channels follow the main input's within the buffer.
    const auto sidechainFirstChannel = getChannelCountOfBus (true, 0);
    const auto sidechainChannels = juce::jlimit (0, juce::jmax (0, buffer.getNumChannels() - sidechainFirstChannel), getChannelCountOfBus (true, 1));
    const float* sidechain = nullptr;
    auto sidechainPeak = 0.0f; // the engines never write the sidechain, so this holds for publishing too

    if (sidechainChannels > 0)
    {
        sidechain = buffer.getReadPointer (sidechainFirstChannel);
        sidechainConnected.store (true);
        const auto range = juce::FloatVectorOperations::findMinAndMax (sidechain, numSamples);
        sidechainPeak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
        sidechainActive.store (sidechainPeak > 1.0e-4f);
    }
    else
    {
        sidechainConnected.store (false);
        sidechainActive.store (false);
    }

    DisplayAnalysis::Block published;

    if (spectralActive)
    {
        spectralEngine.process (buffer, sidechain, numSamples);
        published.inputDuckingDepth = spectralEngine.getInputDuckingDepth();
        published.duckingDepth = spectralEngine.getDuckingDepth();
        published.binReduction = spectralEngine.getBinReduction();
    }
    else
    {
        fullscaleEngine.process (buffer, sidechain, numSamples);
        published.inputDuckingDepth = fullscaleEngine.getInputDuckingDepth();
        published.duckingDepth = fullscaleEngine.getDuckingDepth();
    }

    published.output = buffer.getReadPointer (0);
    published.sidechain = sidechain;
    published.sidechainPeak = sidechainPeak;
    published.numSamples = numSamples;
    published.bandMode = snapshot.getBandMode();
    analysis.publish (published);
}

void SunderixAudioProcessor::queryHostTempo()
{
    auto tempoValid = false;

    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            if (const auto bpm = position->getBpm())
            {
                hostBpm.store ((float) *bpm, std::memory_order_relaxed);
                tempoValid = true;
            }
        }
    }

    // One store a block: the window's timer reads this, and must never see the block's answer
    // half made.
    hostTempoValid.store (tempoValid, std::memory_order_relaxed);
}

ParameterSnapshot::Tempo SunderixAudioProcessor::hostTempo() const noexcept
{
    return {hostTempoValid.load (std::memory_order_relaxed), hostBpm.load (std::memory_order_relaxed)};
}

void SunderixAudioProcessor::takeParameterSnapshot()
{
    const auto changes = snapshot.read (hostTempo());

    if (changes.outputGain)
    {
        fullscaleEngine.setOutputGain (snapshot.getOutputGain());
        spectralEngine.setOutputGain (snapshot.getOutputGain());
    }

    fullscaleEngine.setPumpEnabled (snapshot.isPumpEnabled());

    const auto envelopeOn = snapshot.isEnvelopeMode();
    fullscaleEngine.setEnvelopeModeEnabled (envelopeOn);

    auto spectralJustEnabled = false;

    if (envelopeOn == spectralActive)
    {
        spectralActive = !envelopeOn;

        if (spectralActive)
        {
            spectralJustEnabled = true;
            spectralResetPending.store (true);
        }
        else
        {
            fullscaleResetPending.store (true);
        }
    }

    fullscaleEngine.setTriggerThreshold (snapshot.getTriggerThreshold());
    fullscaleEngine.getGainEnvelope().followLength (snapshot.getEnvelopeLength());

    snapshot.applyFilters (fullscaleEngine.getConditioner());
    snapshot.applyFilters (spectralEngine.getConditioner());

    if (envelopeOn)
        fullscaleEngine.configure (snapshot.getInputSettings());

    if (changes.inputSettings || spectralJustEnabled)
        spectralEngine.configure (snapshot.getInputSettings());

    fullscaleEngine.updateLookahead();
    spectralEngine.updateLookahead();
}

int SunderixAudioProcessor::latencyTheRuleGives() const noexcept
{
    return spectralActive ? spectralEngine.getMainDelaySamples() + spectralLatencySamples
                          : fullscaleEngine.getMainDelaySamples();
}

void SunderixAudioProcessor::updateLatency()
{
    // A prepare or a restore: the host calls them where it asks for the latency next, and
    // expects the new value there at once.
    wantedLatency.store (latencyTheRuleGives(), std::memory_order_relaxed);
    applyWantedLatency();
}

void SunderixAudioProcessor::updateLatencyFromBlock()
{
    const auto latency = latencyTheRuleGives();

    if (latency == wantedLatency.load (std::memory_order_relaxed))
        return;

    wantedLatency.store (latency, std::memory_order_relaxed);

    // JUCE tells the host of a change by posting a message, which takes a lock and writes to a
    // pipe: not on the audio thread, so a change made in a block waits for the latency timer on
    // the message thread. Offline tools run their blocks on the message thread and see it at
    // once, as does a caller with no message thread at all. (JUCE's own check of the message
    // thread takes a lock, so the id is compared here.)
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
        || juce::Thread::getCurrentThreadId() == messageThread.load())
        applyWantedLatency();
}

void SunderixAudioProcessor::applyWantedLatency()
{
    const auto latency = wantedLatency.load (std::memory_order_relaxed);

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void SunderixAudioProcessor::timerCallback()
{
    messageThread.store (juce::Thread::getCurrentThreadId());
    applyWantedLatency();
}

//==============================================================================
void SunderixAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    session.save (destination);
}

void SunderixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (!session.restore (data, sizeInBytes))
        return;

    // While the host may be running blocks, the audio thread owns the engines and adopts the
    // restored values in its next snapshot. Otherwise the snapshot runs here and now.
    if (!prepared.load())
    {
        takeParameterSnapshot();
        updateLatency();
    }

    restoreCount.fetch_add (1);
}

juce::AudioProcessorEditor* SunderixAudioProcessor::createEditor()
{
    return new SunderixAudioProcessorEditor (*this);
}

} // namespace Sunderix

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Sunderix::SunderixAudioProcessor();
}
