/*
 * Turns the parsed command line into render jobs and runs them. planRenderJobs expands the inputs,
 * with a folder giving its audio files in natural name order. It decides whether the output is one
 * file or a folder, fixes each job's output path and, when already known, its type, and refuses
 * plans where two jobs would write one file. renderAll hands job indices to worker threads through
 * an atomic counter. Each worker calls renderJob, which reads the input, resamples it if asked,
 * builds a processor under a process-wide mutex, renders offline and writes the result, or hands
 * off to renderCaptureOnly. Failure lines are held per job and released in input order.
 */
#include "cli/RenderJobs.h"

#include "cli/ProgressDisplay.h"
#include "cli/SoundChoice.h"
#include "engine/capture/CaptureModelFactory.h"
#include "engine/stages/CapturePlayer.h"
#include "core/offline/AudioFileReading.h"
#include "core/offline/OfflineRender.h"
#include "engine/EchoGap.h"
#include "engine/dsp/SincResampler.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace suvel::cli
{
namespace
{
// Relative paths resolve against the current working directory; getChildFile leaves an absolute
// path as it is.
juce::File fromWorkingFolder (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

/** The audio files of a folder (by their extensions), sorted by name. */
juce::Array<juce::File> audioFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> found;

    // Only the folder's own files, with no recursion; a file is kept when typeOfExtension
    // recognises its extension.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        if (typeOfExtension (file.getFileName()).has_value())
            found.add (file);

    // compareNatural orders embedded numbers by value, so take2.wav sorts before take10.wav; job
    // order, and so the order of error lines, follows this.
    std::sort (found.begin(), found.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName()) < 0; });
    return found;
}

AudioFileType typeOf (const RenderJob& job, const InputAudio& input)
{
    // A type fixed while planning wins; a job left without one takes the type found when the input
    // was read.
    return job.outputType.value_or (input.type);
}

/** The sample format: as asked, else 32-bit float for a float input where the type holds it, else 24-bit. */
int bitsFor (const RenderOptions& options, AudioFileType type, const InputAudio& input)
{
    if (options.bits != 0)
        return options.bits;

    // Example: a 32-bit float WAV input with no --bits gives 32; the same input written as FLAC,
    // or any integer input, gives 24.
    return input.floatingPoint && type == AudioFileType::wav ? 32 : 24;
}

/** A real folder: the framework's own test takes a socket for one. */
bool isFolder (const juce::File& file)
{
    std::error_code error;
    // The error_code overload reports failure as false instead of throwing, and u8path keeps
    // non-ASCII names intact from the UTF-8 text.
    return std::filesystem::is_directory (std::filesystem::u8path (file.getFullPathName().toStdString()), error);
}

// renderJob holds this while it makes a processor and applies the sound, and ProcessorDeleter
// takes it again to delete one, so no two workers do either at once.
std::mutex processorMaking; // the processors are made, set up and deleted one at a time

/** Deletes a worker's processor under the same lock that made it. */
struct ProcessorDeleter
{
    void operator() (juce::AudioProcessor* processor) const
    {
        const std::lock_guard<std::mutex> lock (processorMaking);
        delete processor;
    }
};
} // namespace

bool planRenderJobs (const RenderOptions& options, juce::Array<RenderJob>& jobs, juce::String& error)
{
    // Any folder input forces folder output, even when the folder holds a single audio file.
    bool folderInput = false;

    for (const auto& path : options.inputs)
    {
        const auto input = fromWorkingFolder (path);

        if (isFolder (input))
        {
            folderInput = true;
            // A folder without audio files adds no job; if every input is like that, the empty
            // check below fails.
            for (const auto& file : audioFilesIn (input))
                jobs.add ({ file, {}, {} });
        }
        else
        {
            // Plain paths are added without checking that they exist; unreadable ones fail one by
            // one in renderJob.
            jobs.add ({ input, {}, {} });
        }
    }

    if (jobs.isEmpty())
    {
        error = "no audio files to render";
        return false;
    }

    // A name that ends in a separator is a folder, as is one that is there already.
    const auto outputPath = options.output.isNotEmpty() ? fromWorkingFolder (options.output) : juce::File();
    const bool namedAsFolder = options.output.endsWithChar ('/') || options.output.endsWithChar (juce::File::getSeparatorChar());
    // Folder output needs a given output plus several jobs, a folder input, a trailing separator
    // or an existing directory. Example: -o out with one file input and no folder named out writes
    // the file out; -o out/ makes the folder out.
    const bool intoFolder = outputPath != juce::File() && (jobs.size() > 1 || folderInput || namedAsFolder || isFolder (outputPath));

    if (intoFolder)
    {
        if (outputPath.existsAsFile())
        {
            error = "the output " + outputPath.getFullPathName() + " is a file; several renders need a folder";
            return false;
        }

        // createDirectory also succeeds on a folder that exists already, so an existing output
        // folder passes.
        if (const auto made = outputPath.createDirectory(); made.failed())
        {
            error = "cannot make the output folder " + outputPath.getFullPathName() + ": " + made.getErrorMessage();
            return false;
        }
    }

    for (auto& job : jobs)
    {
        // --format, when given, sets every job's type here; only jobs still without one fall back
        // below.
        job.outputType = options.format;

        if (outputPath != juce::File() && ! intoFolder)
        {
            // One input into a named file: the name's extension gives the type unless --format does.
            job.output = outputPath;
            // If the named file's extension is not recognised, the type stays empty and is settled
            // by the input once it is read.
            if (! job.outputType)
                job.outputType = typeOfExtension (outputPath.getFileName());
            continue;
        }

        if (! job.outputType)
            job.outputType = typeOfExtension (job.input.getFileName());

        const auto extension = extensionOfType (job.outputType.value_or (AudioFileType::wav));
        const auto stem = job.input.getFileNameWithoutExtension();
        // Example: take.flac with no -o becomes take-suvel.flac beside it; written into folder out
        // it becomes out/take.flac.
        job.output = intoFolder ? outputPath.getChildFile (stem + extension)
                                : job.input.getSiblingFile (stem + "-suvel" + extension);
    }

    // Pairwise check of every output against those before it; the first clash found is reported,
    // earlier input first. It catches two input folders that both hold take.wav being rendered
    // into one output folder.
    for (int i = 0; i < jobs.size(); ++i)
    {
        for (int j = 0; j < i; ++j)
            if (jobs[i].output == jobs[j].output)
            {
                error = jobs[j].input.getFullPathName() + " and " + jobs[i].input.getFullPathName() + " would both write "
                        + jobs[i].output.getFullPathName();
                return false;
            }
    }

    return true;
}

/** The capture alone over the input's first channel, at the capture's own rate, written to both
    sides; nothing else of the chain, no tail. */
bool renderCaptureOnly (const RenderJob& job, const InputAudio& input, const LoadedCapture& capture,
                        const RenderOptions& options, juce::String& error)
{
    // Nothing is resampled on this path, so the input must match the capture's rate within half a
    // hertz, and any --rate must equal the input's rate exactly.
    const double captureRate = CapturePlayer::captureRate (capture.description);

    if (std::abs (input.sampleRate - captureRate) > 0.5 || (options.sampleRate > 0.0 && options.sampleRate != input.sampleRate))
    {
        error = "its rate of " + juce::String (input.sampleRate, 0) + " Hz is not the capture's " + juce::String (captureRate, 0)
              + " Hz: --capture-only plays the capture at its own rate";
        return false;
    }

    if (! options.force && job.output.exists())
    {
        error = "the output " + job.output.getFullPathName() + " exists (--force replaces it)";
        return false;
    }

    // Type and bits are chosen as for a full render; a non-empty text from outputFormatProblem
    // refuses the combination and becomes the error.
    const OutputFormat format { typeOf (job, input), bitsFor (options, typeOf (job, input), input) };

    if (error = outputFormatProblem (format); error.isNotEmpty())
        return false;

    auto model = createCaptureModel (capture.description);
    // The model is prepared for the block size and fed blocks no longer than it; 1000 samples at a
    // block of 128 give seven full blocks and a last one of 104.
    model->prepare (options.blockSize);
    const int length = input.audio.getNumSamples();
    juce::AudioBuffer<float> output (2, length);
    // Only channel 0 is read, so a stereo input's right channel does not reach the output.
    const float* in = input.audio.getReadPointer (0);
    float* out = output.getWritePointer (0);

    {
        // Flush-to-zero lasts only for the loop, keeping decaying values out of slow denormal
        // arithmetic.
        juce::ScopedNoDenormals noDenormals;
        for (int start = 0; start < length; start += options.blockSize)
            model->process (in + start, out + start, std::min (options.blockSize, length - start));
    }

    // The right side is a copy of the left, so both sides are identical.
    output.copyFrom (1, 0, output, 0, 0, length);

    // createDirectory makes missing parents and passes when the folder is already there.
    if (const auto folder = job.output.getParentDirectory().createDirectory(); folder.failed())
    {
        error = "cannot make the folder of " + job.output.getFullPathName() + ": " + folder.getErrorMessage();
        return false;
    }

    // writeAudioFile fills error with its own reason, which then gets the path in front of it.
    if (! writeAudioFile (job.output, output, input.sampleRate, format, error))
    {
        error = "cannot write " + job.output.getFullPathName() + ": " + error;
        return false;
    }

    return true;
}

bool renderJob (const RenderJob& job, int jobIndex, const RenderOptions& options, const SoundChoice& sound,
                const RenderProcessorMaker& makeProcessor, ProgressDisplay& display, juce::String& error)
{
    // Paths are compared before anything is read, so writing over the input is refused even with
    // --force.
    if (job.output == job.input)
    {
        error = "the output would replace the input";
        return false;
    }

    if (! options.force && job.output.exists())
    {
        error = "the output " + job.output.getFullPathName() + " exists (--force replaces it)";
        return false;
    }

    InputAudio input;

    if (! readAudioFile (job.input, input, error))
        return false;

    // The render rate is --rate when it is given, otherwise the input's own rate.
    const double rate = options.sampleRate > 0.0 ? options.sampleRate : input.sampleRate;

    // The capture-only path runs before the range check because it checks the rate against the
    // capture; with no capture loaded the full render goes on.
    if (options.captureOnly && sound.capture != nullptr)
        return renderCaptureOnly (job, input, *sound.capture, options, error);

    // Example: a 22050 Hz input with no --rate is refused; with --rate 44100 it is resampled and
    // rendered.
    if (rate < 44100.0 || rate > 192000.0)
    {
        error = "its rate of " + juce::String (input.sampleRate, 0) + " Hz is not one the processor plays (44100 to 192000 Hz): use --rate";
        return false;
    }

    const OutputFormat format { typeOf (job, input), bitsFor (options, typeOf (job, input), input) };

    if (error = outputFormatProblem (format); error.isNotEmpty())
        return false;

    // Only the samples are moved out; input.sampleRate and the other fields are still read below.
    auto audio = std::move (input.audio);

    if (rate != input.sampleRate)
    {
        // One resampler serves every channel in turn; outputLength sizes the buffer, and each copy
        // takes the length that process actually returned.
        const SincResampler resampler (input.sampleRate, rate);
        juce::AudioBuffer<float> resampled (audio.getNumChannels(), resampler.outputLength (audio.getNumSamples()));

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            const auto samples = resampler.process (audio.getReadPointer (channel), audio.getNumSamples());
            resampled.copyFrom (channel, 0, samples.data(), (int) samples.size());
        }

        audio = std::move (resampled);
    }

    // The processor is declared outside the locked block, so the lock_guard is released first and
    // the deleter can take the mutex again; an early return from applyTo's failure therefore does
    // not deadlock.
    std::unique_ptr<juce::AudioProcessor, ProcessorDeleter> processor;
    double echoGap = 0.0;
    {
        const std::lock_guard<std::mutex> lock (processorMaking);
        // --library resolves against the working folder; an empty File asks the maker for the
        // user's library.
        auto made = makeProcessor (options.library.isNotEmpty() ? fromWorkingFolder (options.library) : juce::File());
        processor.reset (made.processor.release());

        if (! sound.applyTo (*made.sound, *made.library, error))
            return false;

        // Read after the preset, state and --set values are applied, so the gap matches the sound
        // that will render.
        echoGap = longestEchoGapSeconds (made.sound->getParameterValues());
    }

    OfflineRenderSettings settings;
    settings.blockSize = options.blockSize;
    settings.fixedTailSeconds = options.tailSeconds;
    // The sound's values stay as set for the whole render, so its longest gap holds throughout.
    settings.quietSeconds = TailWatch::quietSecondsFor (echoGap);

    // Only an estimate for progress: a negative --tail, meaning until quiet, adds nothing, so the
    // real length can exceed it. Example: 48000 samples with --tail 2 at 48 kHz expect 144000.
    const auto expected = audio.getNumSamples() + (juce::int64) std::ceil (std::max (0.0, options.tailSeconds) * rate);
    display.started (jobIndex, expected, rate);
    // The callback reports under this job's index to the display that every worker shares.
    const auto output = renderOffline (*processor, audio, rate, settings,
                                       [&display, jobIndex] (juce::int64 rendered) { display.advanced (jobIndex, rendered); });

    // The processor's memory, megabytes of it touched already, takes the encoded file next: cheaper
    // than fresh pages.
    processor.reset();

    // Checked again: another program may have made it while this one rendered.
    if (! options.force && job.output.exists())
    {
        error = "the output " + job.output.getFullPathName() + " exists (--force replaces it)";
        return false;
    }

    if (const auto folder = job.output.getParentDirectory().createDirectory(); folder.failed())
    {
        error = "cannot make the folder of " + job.output.getFullPathName() + ": " + folder.getErrorMessage();
        return false;
    }

    if (! writeAudioFile (job.output, output, rate, format, error))
    {
        error = "cannot write " + job.output.getFullPathName() + ": " + error;
        return false;
    }

    return true;
}

int renderAll (const juce::Array<RenderJob>& jobs, const RenderOptions& options, const SoundChoice& sound,
               const RenderProcessorMaker& makeProcessor, ProgressDisplay& display)
{
    // next hands out job indices and failed counts failures; every worker updates both, hence the
    // atomics.
    std::atomic<int> next { 0 }, failed { 0 };

    // Each failure is told once every input before it is over, so the lines come in input order
    // whichever worker finishes first.
    std::mutex reporting;
    // One slot per job: empty until the job ends, then an empty string for success or the full
    // message for a failure.
    std::vector<std::optional<juce::String>> outcomes ((size_t) jobs.size());
    // How many leading jobs have had their outcome released; only read or changed while reporting
    // is held.
    size_t told = 0;

    auto work = [&]
    {
        // The atomic next++ gives each index to exactly one worker, and a worker stops when it
        // draws an index past the end.
        for (int index = next++; index < jobs.size(); index = next++)
        {
            juce::String error;
            const bool rendered = renderJob (jobs.getReference (index), index, options, sound, makeProcessor, display, error);
            display.finished (index, rendered);

            if (! rendered)
                ++failed;

            const std::lock_guard<std::mutex> lock (reporting);
            outcomes[(size_t) index] = rendered ? juce::String() : "suvel-render: " + jobs.getReference (index).input.getFullPathName() + ": " + error;

            // Releases the run of settled outcomes from told onward. Example: if jobs 0 and 2 end
            // before job 1, job 2's line waits until job 1 ends, and then both print in input
            // order.
            for (; told < outcomes.size() && outcomes[told].has_value(); ++told)
                if (outcomes[told]->isNotEmpty())
                    display.message (*outcomes[told]);
        }
    };

    // The machine's core count clamped to between 1 and the number of jobs; a reported count of 0
    // gives 1, and 3 jobs on 8 cores use 3 workers.
    const int workers = juce::jlimit (1, juce::jmax (1, jobs.size()), (int) std::thread::hardware_concurrency());
    std::vector<std::thread> threads;

    // Starts one thread fewer than workers, since the calling thread runs work as the last worker.
    for (int i = 1; i < workers; ++i)
        threads.emplace_back (work);

    work();

    for (auto& thread : threads)
        thread.join();

    return failed.load();
}

} // namespace suvel::cli
