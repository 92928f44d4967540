/*
 * Implements the command-line renderer: it parses options, then prints help or the preset list,
 * generates and renders a demo, or renders one MAIN file through a SunderixAudioProcessor.
 * renderFiles checks every output path first and opens the inputs. It then configures the
 * processor from a saved state, a preset and --set assignments, in that order, and hands a
 * Renderer::Job with level traces, an optional window snapshot and a progress bar to
 * Renderer::render. Every output goes to a hidden temporary file beside its target and is moved
 * into place only after the render and all side files succeed. runDemo generates two inputs and
 * calls renderFiles once per engine.
 */
#include "render/RenderCommand.h"

#include "model/ParameterTable.h"
#include "plugin/SunderixAudioProcessor.h"
#include "presets/PresetBank.h"
#include "render/AudioInputFile.h"
#include "render/DemoGenerator.h"
#include "render/LevelTrace.h"
#include "render/OutputFileCheck.h"
#include "render/ParameterText.h"
#include "render/ProgressBar.h"
#include "render/RenderPlot.h"
#include "render/RenderSummary.h"
#include "render/Renderer.h"
#include "render/SidechainResampler.h"
#include "render/WindowSnapshot.h"

#include <iostream>

namespace Sunderix
{
// The render job gets a pointer to this static flag, not a copy of its value, and renderFiles
// reports an interruption when the result says it was cancelled.
std::atomic<bool> RenderCommand::cancelRequested{false};

namespace
{
// Prefix for every diagnostic on stderr, so messages read as "sunderix-render: error: ...".
constexpr const char* programName = "sunderix-render";

void printError (const juce::String& message)
{
    std::cerr << programName << ": error: " << message << std::endl;
}
void printWarning (const juce::String& message)
{
    std::cerr << programName << ": warning: " << message << std::endl;
}
void printNote (const juce::String& message)
{
    std::cerr << programName << ": note: " << message << std::endl;
}

juce::File resolve (const juce::String& path)
{
    // An empty path maps to a default File; other paths resolve against the current working
    // directory, and getChildFile keeps an absolute path as given.
    return path.isEmpty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

/** A writer for a .wav (24-bit, or 32-bit float) or .flac (24-bit) file, or nullptr. */
std::unique_ptr<juce::AudioFormatWriter> createWriter (const juce::File& file, const juce::String& extension, double sampleRate, int numChannels, bool floatingPoint)
{
    // The stream stays owned here until a writer exists, so on any failure it is deleted when the
    // function returns.
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (!stream->openedOk())
        return nullptr;

    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (extension == ".flac")
    {
        juce::FlacAudioFormat flac;
        // Compression level 5, FLAC's usual default.
        writer.reset (flac.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 24, {}, 5));
    }
    else
    {
        juce::WavAudioFormat wav;
        // The float flag chooses 32-bit float samples over 24-bit integer ones.
        writer.reset (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, floatingPoint ? 32 : 24, {}, 0));
    }

    if (writer != nullptr)
        stream.release(); // the writer owns it now

    return writer;
}

bool writeWavFile (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& target)
{
    // The audio goes to a hidden file beside the target, which replaces the target only after a
    // complete write; if anything fails, the TemporaryFile deletes its file when it goes out of
    // scope.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        // The inner scope destroys the writer, which completes the file, before the temporary is
        // moved.
        auto writer = createWriter (temporary.getFile(), ".wav", sampleRate, audio.getNumChannels(), false);

        if (writer == nullptr || !writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

juce::String describeEngine (juce::AudioProcessor& processor)
{
    // envelopeMode is a bool, so its plain value is 0 or 1 and 0.5 separates them; when it is on,
    // the band mode is not reported.
    if (ParameterText::getPlainValue (processor, parameterID (ParameterKey::envelopeMode)) > 0.5f)
        return "envelope mode (fullscale engine)";

    // The choice's plain value is its index, cast straight to BandMode.
    const auto bandMode = (BandMode) (int) ParameterText::getPlainValue (processor, parameterID (ParameterKey::bandMode));
    return bandMode == BandMode::spectral ? "spectral engine, Spectral band mode" : "spectral engine, Fullscale band mode";
}

} // namespace

int RenderCommand::run (const juce::StringArray& arguments)
{
    juce::String error;
    // When parsing fails, parse returns nothing and puts the reason in error.
    const auto options = RenderOptions::parse (arguments, error);

    if (!options.has_value())
    {
        printError (error + " (see --help)");
        // Bad arguments give usageError, which is distinct from the failure code used for file and
        // render errors.
        return usageError;
    }

    // help and listPresets print and return before any file is touched, and help takes precedence.
    if (options->help)
    {
        std::cout << RenderOptions::getUsage();
        return success;
    }

    if (options->listPresets)
    {
        std::cout << PresetBank::describeFactoryPresets();
        return success;
    }

    return options->demo ? runDemo (*options) : renderFiles (*options);
}

int RenderCommand::renderFiles (const RenderOptions& options)
{
    // The preset is looked up before any file work, so a misspelled name fails at once as a usage
    // error that lists the valid names.
    const auto* preset = options.presetName.isEmpty() ? nullptr : PresetBank::findFactoryPreset (options.presetName);

    if (options.presetName.isNotEmpty() && preset == nullptr)
    {
        printError ("unknown preset " + options.presetName.quoted() + "; the presets are: " + PresetBank::getFactoryNames().joinIntoString (", "));
        return usageError;
    }

    const auto mainFile = resolve (options.mainPath);
    const auto sidechainFile = resolve (options.sidechainPath);
    const auto outputFile = resolve (options.outputPath);
    const auto stateInFile = resolve (options.stateInPath);
    const auto stateOutFile = resolve (options.stateOutPath);
    const auto plotFile = resolve (options.plotPath);
    const auto snapshotFile = resolve (options.snapshotPath);
    // The extension is lowercased, so "OUT.WAV" is accepted too; it also selects the writer's
    // format.
    const auto extension = outputFile.getFileExtension().toLowerCase();

    if (extension != ".wav" && extension != ".flac")
    {
        printError ("OUT must end in .wav or .flac: " + outputFile.getFullPathName().quoted());
        return usageError;
    }

    if (options.floatOutput && extension == ".flac")
    {
        printError ("--float needs a .wav output; FLAC holds integer samples only");
        return usageError;
    }

    // Nothing is opened for writing until every output is known to be safe to write.
    std::vector<OutputFileCheck::NamedFile> inputs{{"MAIN", mainFile}}, outputs{{"OUT", outputFile}};

    // Optional inputs and outputs join the check only when given, so an empty path never takes
    // part in a comparison.
    if (options.sidechainPath.isNotEmpty())
        inputs.push_back ({"SIDECHAIN", sidechainFile});

    if (options.stateInPath.isNotEmpty())
        inputs.push_back ({"--state", stateInFile});

    if (options.plotPath.isNotEmpty())
        outputs.push_back ({"--plot", plotFile});

    if (options.snapshotPath.isNotEmpty())
        outputs.push_back ({"--snapshot", snapshotFile});

    if (options.stateOutPath.isNotEmpty())
        outputs.push_back ({"--save-state", stateOutFile});

    // The check runs before any input is opened, so a path clash fails without reading audio.
    if (const auto problem = OutputFileCheck::check (inputs, outputs, options.force); problem.isNotEmpty())
    {
        printError (problem);
        return failure;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::String error;

    const auto main = AudioInputFile::open (mainFile, "MAIN", formats, error);

    if (main == nullptr)
    {
        printError (error);
        return failure;
    }

    std::unique_ptr<AudioInputFile> sidechain;

    if (options.sidechainPath.isNotEmpty())
    {
        sidechain = AudioInputFile::open (sidechainFile, "SIDECHAIN", formats, error);

        if (sidechain == nullptr)
        {
            printError (error);
            return failure;
        }
    }

    auto processor = std::make_unique<SunderixAudioProcessor>();

    // The state comes first, so that --set changes what it restored.
    if (options.stateInPath.isNotEmpty())
    {
        juce::MemoryBlock state;
        // The file must load and decode with getXmlFromBinary; if loadFileAsData fails, the result
        // is nullptr and no parsing is attempted.
        const auto xml = stateInFile.loadFileAsData (state) ? juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()) : nullptr;

        // The root tag must match the type of the processor's parameter tree, so a block with any
        // other root element is refused before setStateInformation sees it.
        if (xml == nullptr || !xml->hasTagName (processor->getParameters().state.getType()))
        {
            printError ("--state " + stateInFile.getFullPathName().quoted() + " is not a readable Sunderix state block");
            return failure;
        }

        processor->setStateInformation (state.getData(), (int) state.getSize());
    }

    // The preset is applied after the state and before --set, so it overrides the restored state
    // and each --set overrides both.
    if (preset != nullptr && !PresetBank::applyTo (*processor, *preset, error))
    {
        printError ("preset " + preset->name.quoted() + " cannot be applied: " + error);
        return failure;
    }

    // Assignments apply in command-line order, so a later --set of the same ID wins; the first
    // refused assignment stops the run as a usage error.
    for (const auto& assignment : options.assignments)
    {
        const auto outcome = ParameterText::assign (*processor, assignment);

        if (!outcome.ok)
        {
            printError (outcome.error);
            return usageError;
        }

        if (outcome.warning.isNotEmpty())
            printWarning (outcome.warning);
    }

    // MAIN defines the timeline: its rate and length set the output's sample rate, the statistics
    // windows and the sidechain alignment.
    const auto sampleRate = main->getSampleRate();
    const auto length = main->getLengthInSamples();

    if (main->getNumChannels() == 1)
        printNote ("MAIN is mono; it is processed on both channels and written back as mono");

    std::unique_ptr<SidechainResampler> resampler;
    // sidechainSource stays null when no sidechain was given; otherwise it is the file itself or,
    // at a different rate, the resampler that reads from it. resampler is declared after
    // sidechain, so it is destroyed first.
    SampleSource* sidechainSource = sidechain.get();

    if (sidechain != nullptr)
    {
        if (sidechain->getSampleRate() != sampleRate)
        {
            printNote ("SIDECHAIN is at " + juce::String (sidechain->getSampleRate()) + " Hz; resampling it to MAIN's " + juce::String (sampleRate) + " Hz");
            resampler = std::make_unique<SidechainResampler> (*sidechain, sidechain->getSampleRate(), sampleRate, options.blockSize);
            sidechainSource = resampler.get();
        }

        // The sidechain's length in MAIN's samples: 441000 samples at 44100 Hz against MAIN at
        // 48000 Hz gives 480000, and with MAIN 576000 samples long the difference is -96000,
        // reported as 2.000 s shorter.
        const auto sidechainLength = (double) sidechain->getLengthInSamples() * sampleRate / sidechain->getSampleRate();
        const auto difference = sidechainLength - (double) length;

        // Differences under one sample come from the rate conversion and produce no note.
        if (difference <= -1.0)
            printNote ("SIDECHAIN is " + juce::String (-difference / sampleRate, 3) + " s shorter than MAIN; it is padded with silence");
        else if (difference >= 1.0)
            printNote ("SIDECHAIN is " + juce::String (difference / sampleRate, 3) + " s longer than MAIN; it is cut at MAIN's end");
    }

    juce::MemoryBlock stateUsed;
    // The state is captured here, after state, preset and --set were applied and before the
    // render; this block is what --save-state writes.
    processor->getStateInformation (stateUsed);

    // OUT is written to a hidden temporary beside it; the target is replaced only in the final
    // move below, and any early return leaves the temporary to be deleted.
    juce::TemporaryFile outputTemporary (outputFile, juce::TemporaryFile::useHiddenFile);
    auto writer = createWriter (outputTemporary.getFile(), extension, sampleRate, main->getNumChannels(), options.floatOutput);

    if (writer == nullptr)
    {
        printError ("cannot write OUT " + outputFile.getFullPathName().quoted());
        return failure;
    }

    // Reduction statistics over 10 ms windows; the plot gets one window per pixel column.
    const auto statisticsWindows = (int) juce::jlimit ((juce::int64) 1, (juce::int64) std::numeric_limits<int>::max(), length / juce::jmax ((juce::int64) 1, (juce::int64) std::round (0.01 * sampleRate)));
    LevelTrace statistics (length, statisticsWindows);
    std::unique_ptr<LevelTrace> plotTrace;

    Renderer::Job job;
    job.main = main.get();
    job.mainLength = length;
    job.sampleRate = sampleRate;
    job.sidechain = sidechainSource;
    job.blockSize = options.blockSize;
    job.keepLatency = options.keepLatency;
    job.bpm = options.bpm;
    job.writer = writer.get();
    // Clipping is counted only for integer output, since a float file keeps samples above full
    // scale.
    job.countClipping = !options.floatOutput;
    job.traces.push_back (&statistics);
    job.cancel = &cancelRequested;

    if (options.plotPath.isNotEmpty())
    {
        plotTrace = std::make_unique<LevelTrace> (length, RenderPlot::getColumnCount (options.plotWidth));
        job.traces.push_back (plotTrace.get());
    }

    // The window is opened before the first block so that its displays follow the whole render.
    std::unique_ptr<WindowSnapshot> window;
    juce::Image snapshotImage;

    if (options.snapshotPath.isNotEmpty())
    {
        window = std::make_unique<WindowSnapshot> (*processor);
        // Each block advances the window's clock by that block's duration: 512 samples at 48000 Hz
        // move it about 10.7 ms.
        job.afterBlock = [&window, sampleRate] (int numSamples)
        { window->advance ((double) numSamples / sampleRate); };
        // The painted image is kept in snapshotImage; if this never runs the image stays invalid,
        // which is reported as a write failure below.
        job.beforeRelease = [&window, &snapshotImage]
        { snapshotImage = window->paint(); };
    }

    // The bar is shown only for audio longer than 10 s and only when stderr is a terminal.
    ProgressBar progress (ProgressBar::isWanted (main->getDurationSeconds()));
    job.progress = [&progress] (double fraction)
    { progress.update (fraction); };

    const auto result = Renderer::render (*processor, job);
    // The bar's line is cleared before any message below is printed.
    progress.finish();
    writer.reset(); // completes the file's header

    // On failure or interruption the temporary OUT is never moved, so its TemporaryFile deletes it
    // and any existing OUT is left as it was.
    if (!result.ok)
    {
        printError (result.cancelled ? juce::String ("interrupted; no output written") : result.error);
        // An interruption returns its own exit code, distinct from other failures.
        return result.cancelled ? interrupted : failure;
    }

    if (result.latencyChangedDuringRender)
        printWarning ("the processor changed its latency during the render; the output is aligned by " + juce::String (result.latencySamples) + " samples");

    if (result.clippedSamples > 0)
        printWarning (juce::String (result.clippedSamples) + " samples clipped in the 24-bit output; use --float or a lower outputGain");

    // The summary and the plot take this gain back out, so the reported reduction measures the
    // ducking and not the gain setting.
    const auto outputGainDb = ParameterText::getPlainValue (*processor, parameterID (ParameterKey::outputGain));

    RenderSummary summary;
    // Reduction statistics come from the 10 ms trace, not the plot trace, so they do not depend on
    // the plot width.
    summary.measureReduction (statistics, outputGainDb);

    std::unique_ptr<juce::TemporaryFile> plotTemporary, snapshotTemporary, stateTemporary;

    if (plotTrace != nullptr)
    {
        // Side files are produced only after a successful render, each into its own hidden
        // temporary.
        plotTemporary = std::make_unique<juce::TemporaryFile> (plotFile, juce::TemporaryFile::useHiddenFile);

        RenderPlot::Captions captions;
        captions.title = mainFile.getFileName() + (sidechain != nullptr ? " ducked by " + sidechainFile.getFileName() : juce::String (" (no sidechain)"));
        // The subtitle records the engine, how latency was handled, the block size, the tempo when
        // given and the preset when used.
        captions.subtitle = describeEngine (*processor) + ", latency " + juce::String (result.latencySamples) + " samples "
                            + (options.keepLatency ? "kept" : "removed") + ", block " + juce::String (options.blockSize)
                            + (options.bpm.has_value() ? ", " + juce::String (*options.bpm) + " BPM" : juce::String())
                            + (preset != nullptr ? ", preset " + preset->name.quoted() : juce::String());
        captions.peakReductionDb = summary.peakReductionDb;
        captions.meanReductionDb = summary.meanReductionDb;

        const auto image = RenderPlot::draw (*plotTrace, sampleRate, outputGainDb, captions, options.plotWidth, options.plotHeight);

        if (!RenderPlot::writePng (image, plotTemporary->getFile()))
        {
            printError ("cannot write --plot " + plotFile.getFullPathName().quoted());
            return failure;
        }
    }

    if (window != nullptr)
    {
        snapshotTemporary = std::make_unique<juce::TemporaryFile> (snapshotFile, juce::TemporaryFile::useHiddenFile);

        // An invalid image means beforeRelease never painted; both that case and a failed PNG
        // write are reported as a failure to write the file.
        if (!snapshotImage.isValid() || !WindowSnapshot::writePng (snapshotImage, snapshotTemporary->getFile()))
        {
            printError ("cannot write --snapshot " + snapshotFile.getFullPathName().quoted());
            return failure;
        }
    }

    if (options.stateOutPath.isNotEmpty())
    {
        stateTemporary = std::make_unique<juce::TemporaryFile> (stateOutFile, juce::TemporaryFile::useHiddenFile);

        // The bytes saved are those captured in stateUsed before the render.
        if (!stateTemporary->getFile().replaceWithData (stateUsed.getData(), stateUsed.getSize()))
        {
            printError ("cannot write --save-state " + stateOutFile.getFullPathName().quoted());
            return failure;
        }
    }

    // The moves run in the order OUT, plot, snapshot, state and stop at the first that fails;
    // nothing is moved until every file has been fully written.
    if (!outputTemporary.overwriteTargetFileWithTemporary()
        || (plotTemporary != nullptr && !plotTemporary->overwriteTargetFileWithTemporary())
        || (snapshotTemporary != nullptr && !snapshotTemporary->overwriteTargetFileWithTemporary())
        || (stateTemporary != nullptr && !stateTemporary->overwriteTargetFileWithTemporary()))
    {
        printError ("cannot move the finished files into place next to " + outputFile.getFullPathName().quoted());
        return failure;
    }

    if (options.json)
    {
        // The JSON names only files actually written; an absent side file appears as an empty
        // File.
        summary.output = outputFile;
        summary.plot = plotTrace != nullptr ? plotFile : juce::File();
        summary.snapshot = snapshotTemporary != nullptr ? snapshotFile : juce::File();
        summary.savedState = stateTemporary != nullptr ? stateOutFile : juce::File();
        summary.engine = describeEngine (*processor);
        summary.latencySamples = result.latencySamples;
        summary.latencyRemoved = !options.keepLatency;
        summary.mainSeconds = main->getDurationSeconds();
        summary.sidechainSeconds = sidechain != nullptr ? sidechain->getDurationSeconds() : 0.0;
        // The output duration comes from the samples the renderer wrote, not from MAIN's length.
        summary.outputSeconds = (double) result.samplesWritten / sampleRate;
        summary.sampleRate = sampleRate;
        summary.blockSize = options.blockSize;
        summary.realTimeFactor = result.realTimeFactor;
        summary.clippedSamples = result.clippedSamples;
        // The parameters as set by state, preset and --set, in plain units.
        summary.parameters = ParameterText::toJson (*processor);

        std::cout << summary.toJson() << std::endl;
    }
    else
    {
        std::cout << "wrote " << outputFile.getFullPathName() << std::endl;

        if (plotTrace != nullptr)
            std::cout << "wrote " << plotFile.getFullPathName() << std::endl;

        if (snapshotTemporary != nullptr)
            std::cout << "wrote " << snapshotFile.getFullPathName() << std::endl;

        // This test uses the option, while plot and snapshot above test their objects; each of the
        // three exists exactly when its option was given.
        if (options.stateOutPath.isNotEmpty())
            std::cout << "wrote " << stateOutFile.getFullPathName() << std::endl;
    }

    return success;
}

int RenderCommand::runDemo (const RenderOptions& options)
{
    const auto directory = resolve (options.demoDirectory);

    // A plain file at that path is refused; createDirectory also succeeds for an existing
    // directory, so a rerun reuses it.
    if (directory.existsAsFile() || !directory.createDirectory().wasOk())
    {
        printError ("cannot create the demo directory " + directory.getFullPathName().quoted());
        return failure;
    }

    const auto bed = directory.getChildFile ("bed.wav");
    const auto kick = directory.getChildFile ("kick.wav");

    // Both inputs are generated at DemoGenerator::sampleRate and each is written through a hidden
    // temporary; the first failed write stops the demo.
    for (const auto& [file, audio] : {std::make_pair (bed, DemoGenerator::makeBed()), std::make_pair (kick, DemoGenerator::makeKick())})
    {
        if (!writeWavFile (audio, DemoGenerator::sampleRate, file))
        {
            printError ("cannot write " + file.getFullPathName().quoted());
            return failure;
        }

        std::cout << "wrote " << file.getFullPathName() << std::endl;
    }

    // The same musical settings for both engines, so that the two plots compare the engines:
    // ducking by 80 % with a release of a sixteenth note at the demo's tempo.
    const juce::StringArray shared{"input0_duckAmount=80", "input0_attackTime=1", "input0_releaseSyncEnabled=on", "input0_releaseSyncDivision=1/16"};

    struct Mode
    {
        const char* name;
        juce::StringArray assignments;
    };

    // Each mode adds its engine switches to the shared settings, and the spectral mode turns
    // envelopeMode off explicitly.
    const Mode modes[] = {{"envelope", {"envelopeMode=on"}}, {"spectral", {"envelopeMode=off", "input0_bandMode=Spectral"}}};

    for (const auto& mode : modes)
    {
        // Options not set here keep RenderOptions' defaults.
        RenderOptions render;
        render.mainPath = bed.getFullPathName();
        render.sidechainPath = kick.getFullPathName();
        render.outputPath = directory.getChildFile ("bed-ducked-" + juce::String (mode.name) + ".wav").getFullPathName();
        render.plotPath = directory.getChildFile ("bed-ducked-" + juce::String (mode.name) + ".png").getFullPathName();
        render.snapshotPath = directory.getChildFile ("window-" + juce::String (mode.name) + ".png").getFullPathName();
        render.assignments = shared;
        render.assignments.addArray (mode.assignments);
        render.bpm = DemoGenerator::bpm;
        // force lets a repeated demo overwrite the files of an earlier run.
        render.force = true;

        // Each render passes the same checks as a command-line render; the first code other than
        // success is returned and later modes are skipped.
        if (const auto code = renderFiles (render); code != success)
            return code;
    }

    return success;
}

} // namespace Sunderix
