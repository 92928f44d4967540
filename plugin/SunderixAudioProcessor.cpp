#include "plugin/SunderixAudioProcessor.h"
#include "plugin/SunderixAudioProcessorEditor.h"

#include "model/ParameterIDs.h"
#include "model/ParameterLayout.h"

#include <cmath>

namespace Sunderix
{
namespace
{
    std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        auto* value = tree.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    }

    float read (const std::atomic<float>* value) noexcept
    {
        return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
    }

    bool readBool (const std::atomic<float>* value) noexcept { return read (value) > 0.5f; }
    int readIndex (const std::atomic<float>* value) noexcept { return (int) read (value); }

    bool changed (float a, float b, float threshold) noexcept { return std::abs (a - b) > threshold; }

    /** Note values of the synchronised release, in beats (quarter notes), in list order. */
    constexpr std::array<float, 12> releaseSyncBeats { 1.0f / 12.0f, 1.0f / 8.0f, 1.0f / 6.0f, 3.0f / 16.0f, 1.0f / 4.0f, 1.0f / 3.0f,
                                                       3.0f / 8.0f, 1.0f / 2.0f, 2.0f / 3.0f, 3.0f / 4.0f, 1.0f, 3.0f / 2.0f };

    /** A host's bad sample must not poison the transform rings, filters and envelopes for ever. */
    void replaceNonFiniteSamples (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
} // namespace

SunderixAudioProcessor::ParameterValues::ParameterValues (juce::AudioProcessorValueTreeState& tree)
    : outputGain (rawValue (tree, ParameterIDs::outputGain))
    , pumpEnabled (rawValue (tree, ParameterIDs::pumpEnabled))
    , envelopeMode (rawValue (tree, ParameterIDs::envelopeMode))
    , envelopeTriggerDb (rawValue (tree, ParameterIDs::envelopeTriggerDb))
    , envelopeLengthMs (rawValue (tree, ParameterIDs::envelopeLengthMs))
    , enabled (rawValue (tree, inputParamID (0, ParameterIDs::enabled)))
    , duckAmount (rawValue (tree, inputParamID (0, ParameterIDs::duckAmount)))
    , attackTime (rawValue (tree, inputParamID (0, ParameterIDs::attackTime)))
    , releaseTime (rawValue (tree, inputParamID (0, ParameterIDs::releaseTime)))
    , releaseShape (rawValue (tree, inputParamID (0, ParameterIDs::releaseShape)))
    , holdTime (rawValue (tree, inputParamID (0, ParameterIDs::holdTime)))
    , muteEnabled (rawValue (tree, inputParamID (0, ParameterIDs::muteEnabled)))
    , muteLength (rawValue (tree, inputParamID (0, ParameterIDs::muteLength)))
    , bandMode (rawValue (tree, inputParamID (0, ParameterIDs::bandMode)))
    , bandLowFreq (rawValue (tree, inputParamID (0, ParameterIDs::bandLowFreq)))
    , bandHighFreq (rawValue (tree, inputParamID (0, ParameterIDs::bandHighFreq)))
    , releaseSyncEnabled (rawValue (tree, inputParamID (0, ParameterIDs::releaseSyncEnabled)))
    , releaseSyncDivision (rawValue (tree, inputParamID (0, ParameterIDs::releaseSyncDivision)))
    , lookahead (rawValue (tree, inputParamID (0, ParameterIDs::lookahead)))
    , hpEnabled (rawValue (tree, inputParamID (0, ParameterIDs::hpEnabled)))
    , hpFreq (rawValue (tree, inputParamID (0, ParameterIDs::hpFreq)))
    , hpSlope (rawValue (tree, inputParamID (0, ParameterIDs::hpSlope)))
    , lpEnabled (rawValue (tree, inputParamID (0, ParameterIDs::lpEnabled)))
    , lpFreq (rawValue (tree, inputParamID (0, ParameterIDs::lpFreq)))
    , lpSlope (rawValue (tree, inputParamID (0, ParameterIDs::lpSlope)))
{
}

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

    bandModeValue = values.bandMode;
    takeParameterSnapshot();

    readInputSettingsDirectly();
    fullscaleEngine.configure (inputSettings);
    configureSpectralEngine();
    fullscaleEngine.updateLookahead();
    spectralEngine.updateLookahead();
    updateLatency();

    for (auto& frame : spectrumExchange.frames)
        frame.sampleRate.store ((float) sampleRate);

    prepared.store (true);
    preparing.store (false);
}

void SunderixAudioProcessor::releaseResources()
{
    prepared.store (false);

    for (auto& frame : spectrumExchange.frames)
        frame.clear();

    binReductionCleared.fill (true);

    spectrumExchange.duckingDepth.store (0.0f);
    spectrumExchange.inputDuckingDepth[0].store (0.0f);
    spectrumExchange.inputBandMode[0].store (0);
}

void SunderixAudioProcessor::readInputSettingsDirectly()
{
    inputSettings.enabled = readBool (values.enabled);
    inputSettings.duckAmount = read (values.duckAmount) / 100.0f;
    inputSettings.attackMs = read (values.attackTime);
    inputSettings.releaseMs = read (values.releaseTime);
    inputSettings.releaseShape = readIndex (values.releaseShape);
    inputSettings.holdMs = read (values.holdTime);
    inputSettings.muteEnabled = readBool (values.muteEnabled);
    inputSettings.muteLengthMs = read (values.muteLength);
    inputSettings.lookaheadMs = read (values.lookahead);

    lastBandMode = readIndex (values.bandMode);
    lastBandLowHz = read (values.bandLowFreq);
    lastBandHighHz = read (values.bandHighFreq);
}

//==============================================================================
void SunderixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (preparing.load())
    {
        if (! buffer.hasBeenCleared())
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

    if (fullscaleResetPending.exchange (false))
        fullscaleEngine.reset();

    if (spectralResetPending.exchange (false))
        spectralEngine.reset();

    // The sidechain bus's channels follow the main input's within the buffer.
    const auto sidechainFirstChannel = getChannelCountOfBus (true, 0);
    const auto sidechainChannels = juce::jlimit (0, juce::jmax (0, buffer.getNumChannels() - sidechainFirstChannel), getChannelCountOfBus (true, 1));
    const float* sidechain = nullptr;
    auto sidechainPeak = 0.0f;   // the engines never write the sidechain, so this holds for publishing too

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

    float inputDuckingDepth, duckingDepth;

    if (spectralActive)
    {
        spectralEngine.process (buffer, sidechain, numSamples);
        inputDuckingDepth = spectralEngine.getInputDuckingDepth();
        duckingDepth = spectralEngine.getDuckingDepth();
    }
    else
    {
        fullscaleEngine.process (buffer, sidechain, numSamples);
        inputDuckingDepth = fullscaleEngine.getInputDuckingDepth();
        duckingDepth = fullscaleEngine.getDuckingDepth();
    }

    publishAnalysis (buffer, sidechain, sidechainPeak, numSamples, inputDuckingDepth, duckingDepth);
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

float SunderixAudioProcessor::effectiveReleaseMs() const noexcept
{
    if (readBool (values.releaseSyncEnabled) && hostTempoValid.load (std::memory_order_relaxed))
    {
        const auto bpm = hostBpm.load (std::memory_order_relaxed);

        if (bpm <= 0.0f)
            return 250.0f;

        const auto division = readIndex (values.releaseSyncDivision);
        const auto beats = division >= 0 && division < (int) releaseSyncBeats.size() ? releaseSyncBeats[(size_t) division] : 1.0f;
        return beats * 60000.0f / bpm;
    }

    return read (values.releaseTime);
}

void SunderixAudioProcessor::takeParameterSnapshot()
{
    auto settingsChanged = false;

    const auto outputGainDb = read (values.outputGain);

    if (changed (outputGainDb, lastOutputGainDb, 0.001f))
    {
        lastOutputGainDb = outputGainDb;
        const auto gain = juce::Decibels::decibelsToGain (juce::jlimit (-12.0f, 12.0f, outputGainDb), -1000.0f);
        fullscaleEngine.setOutputGain (gain);
        spectralEngine.setOutputGain (gain);
    }

    fullscaleEngine.setPumpEnabled (readBool (values.pumpEnabled));

    const auto envelopeOn = readBool (values.envelopeMode);
    fullscaleEngine.setEnvelopeModeEnabled (envelopeOn);

    auto spectralJustEnabled = false;
    const auto wantSpectral = ! envelopeOn;

    if (wantSpectral != spectralActive)
    {
        spectralActive = wantSpectral;

        if (spectralActive)
        {
            spectralJustEnabled = true;
            spectralResetPending.store (true);
            spectralConfigurePending = true;
        }
        else
        {
            fullscaleResetPending.store (true);
        }

        updateLatency();
    }

    const auto spectralConfigure = spectralConfigurePending;

    fullscaleEngine.setTriggerThreshold (std::pow (10.0f, read (values.envelopeTriggerDb) / 20.0f));
    if (values.envelopeLengthMs != nullptr)
        fullscaleEngine.getGainEnvelope().followLength (*values.envelopeLengthMs);

    auto update = [&settingsChanged] (auto& field, auto newValue, float threshold)
    {
        if (changed ((float) field, (float) newValue, threshold))
        {
            field = newValue;
            settingsChanged = true;
        }
    };

    auto updateExact = [&settingsChanged] (auto& field, auto newValue)
    {
        if (field != newValue)
        {
            field = newValue;
            settingsChanged = true;
        }
    };

    updateExact (inputSettings.enabled, readBool (values.enabled));
    update (inputSettings.duckAmount, read (values.duckAmount) / 100.0f, 0.001f);
    update (inputSettings.attackMs, read (values.attackTime), 0.001f);
    update (inputSettings.releaseMs, effectiveReleaseMs(), 0.001f);
    updateExact (inputSettings.releaseShape, readIndex (values.releaseShape));
    update (inputSettings.holdMs, read (values.holdTime), 0.001f);
    updateExact (inputSettings.muteEnabled, readBool (values.muteEnabled));
    update (inputSettings.muteLengthMs, read (values.muteLength), 0.001f);
    update (inputSettings.lookaheadMs, read (values.lookahead), 0.001f);

    updateSidechainFilters (fullscaleEngine.getConditioner());
    updateSidechainFilters (spectralEngine.getConditioner());

    const auto bandMode = readIndex (values.bandMode);
    const auto bandLow = read (values.bandLowFreq);
    const auto bandHigh = read (values.bandHighFreq);
    auto configureSpectral = settingsChanged || spectralJustEnabled || spectralConfigure;

    if (bandMode != lastBandMode || changed (bandLow, lastBandLowHz, 0.1f) || changed (bandHigh, lastBandHighHz, 0.1f))
    {
        lastBandMode = bandMode;
        lastBandLowHz = bandLow;
        lastBandHighHz = bandHigh;
        configureSpectral = true;
    }

    if (envelopeOn)
        fullscaleEngine.configure (inputSettings);

    if (configureSpectral)
        configureSpectralEngine();

    if (spectralConfigure)
        spectralConfigurePending = false;

    fullscaleEngine.updateLookahead();
    spectralEngine.updateLookahead();
    updateLatency();
}

void SunderixAudioProcessor::updateSidechainFilters (SidechainConditioner& conditioner) noexcept
{
    conditioner.setHighPass (readBool (values.hpEnabled), read (values.hpFreq), readIndex (values.hpSlope));
    conditioner.setLowPass (readBool (values.lpEnabled), read (values.lpFreq), readIndex (values.lpSlope));
}

void SunderixAudioProcessor::configureSpectralEngine() noexcept
{
    SpectralEngine::Settings settings;
    settings.duckAmount = inputSettings.duckAmount;
    settings.attackMs = inputSettings.attackMs;
    settings.releaseMs = inputSettings.releaseMs;
    settings.holdMs = inputSettings.holdMs;
    settings.releaseShape = inputSettings.releaseShape;
    settings.enabled = inputSettings.enabled;
    settings.muteEnabled = inputSettings.muteEnabled;
    settings.muteLengthMs = inputSettings.muteLengthMs;
    settings.bandMode = lastBandMode;
    settings.bandLowHz = lastBandLowHz;
    settings.bandHighHz = lastBandHighHz;
    settings.lookaheadMs = inputSettings.lookaheadMs;
    spectralEngine.configure (settings);
}

void SunderixAudioProcessor::updateLatency()
{
    const auto latency = spectralActive ? spectralEngine.getMainDelaySamples() + spectralLatencySamples
                                        : fullscaleEngine.getMainDelaySamples();

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

//==============================================================================
bool SunderixAudioProcessor::collectSpectrum (std::array<float, 2 * analysisSize>& fifo,
                                              int& fill,
                                              const float* samples,
                                              int numSamples,
                                              SpectrumFrame::Bins& magnitudes) noexcept
{
    auto completed = false;

    for (int n = 0; n < numSamples; ++n)
    {
        if (fill < analysisSize)
            fifo[(size_t) fill++] = samples[n];

        if (fill == analysisSize)
        {
            analysisWindow.multiplyWithWindowingTable (fifo.data(), (size_t) analysisSize);
            analysisFft.performFrequencyOnlyForwardTransform (fifo.data(), true);

            for (size_t k = 0; k < (size_t) spectrumNumBins; ++k)
                magnitudes.set (k, fifo[k] * (1.0f / (float) analysisSize));

            completed = true;
            fill = 0;
        }
    }

    return completed;
}

void SunderixAudioProcessor::publishAnalysis (const juce::AudioBuffer<float>& buffer,
                                              const float* sidechain,
                                              float sidechainBlockPeak,
                                              int numSamples,
                                              float inputDuckingDepth,
                                              float duckingDepth) noexcept
{
    latestReduction.store ({ inputDuckingDepth, duckingDepth }, std::memory_order_relaxed);

    auto& exchange = spectrumExchange;
    const auto w = 1 - exchange.publishedFrame.load();
    auto& frame = exchange.frames[(size_t) w];
    frame.sampleRate.store ((float) currentSampleRate);

    exchange.duckingDepth.store (duckingDepth);
    exchange.inputDuckingDepth[0].store (inputDuckingDepth);
    exchange.inputBandMode[0].store (bandModeValue != nullptr ? (int) bandModeValue->load() : 0);

    // A frame whose reduction is already all zero need not be cleared again every block.
    auto& reductionCleared = binReductionCleared[(size_t) w];

    if (spectralActive)
    {
        frame.binReduction.copyFrom (spectralEngine.getBinReduction());
        reductionCleared = false;
    }
    else if (! reductionCleared)
    {
        frame.binReduction.fill (0.0f);
        reductionCleared = true;
    }

    if (collectSpectrum (outputFifo, outputFifoFill, buffer.getReadPointer (0), numSamples, frame.outputMagnitudes))
        outputSpectrumReady = true;

    const auto source = analysisInputIndex.load();

    if (source != lastAnalysisInputIndex)
    {
        lastAnalysisInputIndex = source;
        outputFifo.fill (0.0f);
        sidechainFifo.fill (0.0f);
        outputFifoFill = 0;
        sidechainFifoFill = 0;
        outputSpectrumReady = false;
        sidechainSpectrumReady = false;
        frame.sidechainMagnitudes.fill (0.0f);
    }

    frame.sidechainSource.store (source);

    const auto sidechainAnalysed = source == 0 && sidechain != nullptr;
    auto peak = 0.0f;

    if (sidechainAnalysed)
    {
        if (collectSpectrum (sidechainFifo, sidechainFifoFill, sidechain, numSamples, frame.sidechainMagnitudes))
            sidechainSpectrumReady = true;

        peak = sidechainBlockPeak;
    }

    exchange.sidechainPeak.store (peak);
    exchange.currentGain.store (1.0f - duckingDepth);

    if (outputSpectrumReady && (sidechainSpectrumReady || ! sidechainAnalysed))
    {
        exchange.publishedFrame.store (w);
        exchange.frameCounter.fetch_add (1);
        outputSpectrumReady = false;
        sidechainSpectrumReady = false;
    }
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
