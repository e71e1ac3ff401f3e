/*
 * Renders a phrase into a temporary WAV file and moves that over the target once every block is
 * written. For each block the scheduler supplies the MIDI, the plug-in processes one shared buffer
 * in place, and up to two output channels are written and measured. The scheduler only moves
 * forward through the sorted events, so blocks have to be requested in rising order.
 */
#include "host/OfflineRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tq::host
{
namespace
{
// Hands out the phrase's events block by block, with sample offsets.
class MidiScheduler
{
public:
    MidiScheduler(const juce::MidiMessageSequence& sequence, double rate)
        : events(sequence)
        , sampleRate(rate)
    {
    }

    void fillBlock(juce::int64 blockStart, int numSamples, juce::MidiBuffer& midi)
    {
        midi.clear();
        const auto blockEnd = blockStart + numSamples;

        while (next < events.getNumEvents())
        {
            const auto& message = events.getEventPointer(next)->message;
            // At 48 kHz an event at 1.5 s falls on sample 72000, which is offset 320 in the
            // 512-sample block starting at 71680.
            const auto position = (juce::int64)std::llround(message.getTimeStamp() * sampleRate);
            if (position >= blockEnd)
                break;

            // The floor of 0 keeps an event stamped before the block from getting a negative
            // offset.
            midi.addEvent(message, (int)juce::jmax<juce::int64>(0, position - blockStart));
            ++next;
        }
    }

private:
    // A reference, so the sequence must outlive the scheduler.
    const juce::MidiMessageSequence& events;
    const double sampleRate;
    int next = 0;
};

std::unique_ptr<juce::AudioFormatWriter> createWavWriter(const juce::File& file,
                                                         const RenderSettings& settings)
{
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (!stream->openedOk())
        return {};

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        stream.get(), settings.sampleRate, 2, settings.integerBits > 0 ? settings.integerBits : 32, {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
    return writer;
}

// The largest magnitude and the number of samples beyond full scale, which an
// integer WAV cannot hold.
void measure(const float* samples, int numSamples, RenderSummary& summary)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float magnitude = std::abs(samples[i]);
        summary.peak = juce::jmax(summary.peak, magnitude);
        if (magnitude > 1.0f)
            ++summary.clippedSamples;
    }
}
} // namespace

juce::Result renderToWav(juce::AudioPluginInstance& plugin, const MidiPhrase& phrase,
                         const RenderSettings& settings, const juce::File& outputFile, RenderSummary& summary)
{
    const int numOutputs = plugin.getTotalNumOutputChannels();
    if (numOutputs < 1)
        return juce::Result::fail("the plug-in has no output channels to render");

    if (!outputFile.getParentDirectory().isDirectory())
        return juce::Result::fail("cannot write " + outputFile.getFullPathName() +
                                  ": its folder does not exist");

    // Deletes its file when it goes out of scope, so a failed render leaves an existing target as
    // it was.
    juce::TemporaryFile temporary(outputFile);
    auto writer = createWavWriter(temporary.getFile(), settings);
    if (writer == nullptr)
        return juce::Result::fail("cannot write " + outputFile.getFullPathName());

    // A 3 s phrase with a 2 s tail at 48 kHz makes 240000 samples: 468 whole blocks of 512, then
    // 384 samples of one more.
    const auto totalSamples =
        (juce::int64)std::llround((phrase.lengthSeconds + settings.tailSeconds) * settings.sampleRate);
    // Input and output share the buffer, so it needs the larger of the two channel counts.
    const int numChannels = juce::jmax(plugin.getTotalNumInputChannels(), numOutputs);

    // Set before prepareToPlay, so the plug-in can already take the mode into account while
    // preparing.
    plugin.setNonRealtime(true);
    plugin.prepareToPlay(settings.sampleRate, settings.blockSize);

    juce::AudioBuffer<float> buffer(numChannels, settings.blockSize);
    juce::MidiBuffer midi;
    MidiScheduler scheduler(phrase.events, settings.sampleRate);
    bool written = true;
    summary = {};

    for (juce::int64 position = 0; position < totalSamples && written; position += settings.blockSize)
    {
        // The plug-in always gets whole blocks; only the part within the
        // requested length is written.
        buffer.clear();
        scheduler.fillBlock(position, settings.blockSize, midi);
        plugin.processBlock(buffer, midi);

        const auto toWrite = (int)juce::jmin<juce::int64>(settings.blockSize, totalSamples - position);
        // With one output, channel 0 goes to both sides of the file, but the loop below measures
        // it once, so its clipped samples are not counted twice.
        const float* stereo[] = { buffer.getReadPointer(0),
                                  buffer.getReadPointer(juce::jmin(1, numOutputs - 1)) };
        written = writer->writeFromFloatArrays(stereo, 2, toWrite);

        for (int channel = 0; channel < juce::jmin(2, numOutputs); ++channel)
            measure(stereo[channel], toWrite, summary);
        summary.numSamples += toWrite;
    }

    plugin.releaseResources();

    written = written && writer->flush();
    // Destroying the writer closes its stream, which has to happen before the file is moved.
    writer.reset();

    if (!written || !temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail("cannot write " + outputFile.getFullPathName());

    return juce::Result::ok();
}

} // namespace tq::host
