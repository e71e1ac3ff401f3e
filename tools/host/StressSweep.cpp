/*
 * Plays a plug-in through a list of runs that differ in sample rate, block size and block pattern,
 * while parameters jump and a random MIDI score plays, and counts bad samples in the output. The
 * sweep builds the list, then each run prepares the plug-in, loops over blocks and releases it
 * again. One instance serves all runs, so parameter values carry over from one to the next. All
 * random choices derive from the caller's seed, so the same seed and plan give the same input.
 */
#include "host/StressSweep.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace tq::host
{
namespace
{
constexpr int automationInterval = 32; // samples between parameter jumps

// Every parameter a host would automate. JUCE's VST3 client adds a bypass and
// a program-change parameter: bypass only silences, and a program change loads
// a preset, which is not automation, so both stay where they are.
std::vector<juce::AudioProcessorParameter*> automatedParameters(juce::AudioProcessor& plugin)
{
    std::vector<juce::AudioProcessorParameter*> parameters;
    // The program-change parameter is recognised by its name alone, so a plug-in's own parameter
    // called exactly "Program" is left out too.
    for (auto* parameter : plugin.getParameters())
        if (parameter->isAutomatable() && parameter != plugin.getBypassParameter() &&
            parameter->getName(64) != "Program")
            parameters.push_back(parameter);
    return parameters;
}

// A random normalised value; a fifth of them sit on an end of the range,
// where most trouble hides.
float randomValue(juce::Random& random)
{
    if (random.nextInt(5) == 0)
        return random.nextBool() ? 1.0f : 0.0f;
    return random.nextFloat();
}

// A seeded storm of MIDI laid out in absolute time, so a run plays the same
// events whatever its block sizes: single notes, clusters of twelve notes
// (more than there are voices), note-offs, zero-velocity note-ons, sustain
// pedal, all-notes-off and all-sound-off, mod wheel, expression, pitch bend
// and channel pressure.
class StormScore
{
public:
    // Events lie about 1 to 12 ms apart: at 48000 Hz the limits are 48 and 576 samples, and a gap
    // is 48 to 575. The lower bounds of 1 and 2 keep the gap above zero, so fillBlock's loop ends,
    // and keep the range given to nextInt positive at very low rates.
    StormScore(juce::int64 seed, double sampleRate)
        : random(seed)
        , minGap(juce::jmax(1, (int)(sampleRate * 0.001)))
        , maxGap(juce::jmax(2, (int)(sampleRate * 0.012)))
    {
        held.reserve(256);
    }

    // Adds the events of the block that starts at blockStart.
    void fillBlock(juce::int64 blockStart, int numSamples, juce::MidiBuffer& midi)
    {
        midi.clear();
        // `nextEvent` counts samples from the start of the run and lives on between blocks. An
        // event at 600 lands at offset 88 of the block starting at 512, or at offset 24 of one
        // starting at 576. Blocks must therefore be asked for in order and without gaps.
        while (nextEvent < blockStart + numSamples)
        {
            addEvents(midi, (int)(nextEvent - blockStart));
            nextEvent += minGap + random.nextInt(maxGap - minGap);
        }
    }

private:
    void noteOn(juce::MidiBuffer& midi, int at)
    {
        const int note = 24 + random.nextInt(85);
        midi.addEvent(juce::MidiMessage::noteOn(channel(), note, (juce::uint8)(1 + random.nextInt(127))), at);
        // Stops at the reserved capacity so the list never reallocates during a run. Notes past it
        // still sound but are not remembered, so no later note-off is drawn for them.
        if (held.size() < held.capacity())
            held.push_back(note);
    }

    void controller(juce::MidiBuffer& midi, int at, int number, int value)
    {
        midi.addEvent(juce::MidiMessage::controllerEvent(channel(), number, value), at);
    }

    // Mostly channel 1, now and then any other.
    int channel() { return random.nextInt(8) == 0 ? 1 + random.nextInt(16) : 1; }

    void addEvents(juce::MidiBuffer& midi, int at)
    {
        // The thresholds are cumulative percentages: 35 in 100 events are single notes, 10 are
        // clusters (35 to 44), 25 are note-offs (45 to 69), and so on.
        const int roll = random.nextInt(100);
        if (roll < 35)
        {
            noteOn(midi, at);
        }
        else if (roll < 45)
        {
            for (int i = 0; i < 12; ++i)
                noteOn(midi, at);
        }
        else if (roll < 70)
        {
            if (!held.empty())
            {
                const auto which = (size_t)random.nextInt((int)held.size());
                midi.addEvent(juce::MidiMessage::noteOff(1, held[which]), at);
                // Removes one entry only: a note struck twice is listed twice and can be released
                // twice.
                held.erase(held.begin() + (long)which);
            }
        }
        else if (roll < 72)
        {
            // MIDI reads a note-on of velocity zero as a note-off. The note is drawn at random,
            // sounding or not, and `held` is left alone.
            midi.addEvent(juce::MidiMessage::noteOn(1, 24 + random.nextInt(85), (juce::uint8)0), at);
        }
        else if (roll < 80)
        {
            controller(midi, at, 64, random.nextBool() ? 127 : 0);
        }
        else if (roll < 84)
        {
            controller(midi, at, random.nextBool() ? 123 : 120, 0);
            // Later note-offs then choose only among notes struck after this point.
            held.clear();
        }
        else if (roll < 89)
        {
            controller(midi, at, 1, random.nextInt(128));
        }
        else if (roll < 94)
        {
            controller(midi, at, 11, random.nextInt(128));
        }
        else if (roll < 98)
        {
            midi.addEvent(juce::MidiMessage::pitchWheel(channel(), random.nextInt(16384)), at);
        }
        else
        {
            midi.addEvent(juce::MidiMessage::channelPressureChange(channel(), random.nextInt(128)), at);
        }
    }

    juce::Random random;
    const int minGap, maxGap;
    juce::int64 nextEvent = 0;
    std::vector<int> held;
};

// The size of the next block of a run.
int nextBlockSize(BlockPattern pattern, int prepared, juce::Random& random)
{
    static constexpr int mixedSizes[]{ 1, 7, 32, 64, 300, 512, 1024, 4096 };
    switch (pattern)
    {
        case BlockPattern::fixed:
            return prepared;
        case BlockPattern::varying:
            return random.nextBool() ? mixedSizes[random.nextInt((int)std::size(mixedSizes))]
                                     : 1 + random.nextInt(prepared);
        case BlockPattern::oversized:
            // With 512 prepared this draws 512, 1024 and so on up to 4096, which is why
            // largestBlock reserves eight times the prepared size for this pattern.
            return prepared * (1 + random.nextInt(8));
    }
    return prepared;
}

int largestBlock(BlockPattern pattern, int prepared)
{
    return pattern == BlockPattern::oversized ? prepared * 8 : prepared;
}

void countOutput(const juce::AudioBuffer<float>& buffer, StressRun& run)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const float* samples = buffer.getReadPointer(channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = samples[i];
            // Each sample falls in one class. NaN and infinity are taken out first, so they cannot
            // spoil the peak; a nonzero value below FLT_MIN is a denormal; zeros and normal values
            // go to the peak.
            if (!std::isfinite(x))
                ++run.nonFinite;
            else if (x != 0.0f && std::abs(x) < FLT_MIN)
                ++run.denormals;
            else
                run.peak = std::max(run.peak, std::abs(x));
        }
    }
}

StressRun playRun(juce::AudioProcessor& plugin, const std::vector<juce::AudioProcessorParameter*>& parameters,
                  StressRun run, const StressPlan& plan, juce::int64 seed)
{
    juce::Random random(seed);
    // The score has a generator of its own, since `random` is also drawn on for block sizes and
    // parameter values, and sharing it would let those change the notes. The XOR makes its seed
    // differ from the other one.
    StormScore score(seed ^ 0x5eed, run.sampleRate);

    const int capacity = largestBlock(run.pattern, run.preparedBlockSize);
    juce::AudioBuffer<float> storage(run.numChannels, capacity);
    juce::MidiBuffer midi;
    midi.ensureSize(8192);

    plugin.prepareToPlay(run.sampleRate, run.preparedBlockSize);

    const auto minSamples = (juce::int64)std::llround(plan.secondsPerRun * run.sampleRate);
    const auto minBlocks =
        run.pattern == BlockPattern::fixed ? plan.minBlocksPerRun : plan.minBlocksPerMixedRun;
    juce::int64 nextAutomation = 0;
    // Both minimums must be met. Two seconds at 48000 Hz are 96000 samples, which blocks of 512
    // pass at the 188th; a higher block minimum keeps the run going beyond that.
    while (run.numSamples < minSamples || run.numBlocks < minBlocks)
    {
        const int n = nextBlockSize(run.pattern, run.preparedBlockSize, random);
        if (run.numSamples >= nextAutomation)
        {
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost(randomValue(random));
            // Jumps happen only at block starts, at most once a block, and missed ones are skipped
            // rather than made up. With blocks of 7 samples the jump due at 32 comes at 35, and
            // the next is due at 64.
            while (nextAutomation <= run.numSamples)
                nextAutomation += automationInterval;
        }

        // An instrument must overwrite whatever the host's buffer held.
        juce::AudioBuffer<float> block(storage.getArrayOfWritePointers(), run.numChannels, n);
        for (int channel = 0; channel < run.numChannels; ++channel)
            juce::FloatVectorOperations::fill(block.getWritePointer(channel),
                                              std::numeric_limits<float>::quiet_NaN(), n);

        score.fillBlock(run.numSamples, n, midi);
        plugin.processBlock(block, midi);
        // Samples the plug-in left unwritten are still NaN here and so count as non-finite.
        countOutput(block, run);

        ++run.numBlocks;
        run.numSamples += n;
    }

    plugin.releaseResources();
    return run;
}

juce::var runAsJson(const StressRun& run)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty("sampleRate", run.sampleRate);
    entry->setProperty("preparedBlockSize", run.preparedBlockSize);
    entry->setProperty("blocks", blockPatternName(run.pattern));
    entry->setProperty("channels", run.numChannels);
    entry->setProperty("numBlocks", run.numBlocks);
    entry->setProperty("numSamples", run.numSamples);
    entry->setProperty("nonFinite", run.nonFinite);
    entry->setProperty("denormals", run.denormals);
    entry->setProperty("peak", run.peak);
    return juce::var(entry);
}
} // namespace

const char* blockPatternName(BlockPattern pattern)
{
    switch (pattern)
    {
        case BlockPattern::fixed:
            return "fixed";
        case BlockPattern::varying:
            return "varying";
        case BlockPattern::oversized:
            return "oversized";
    }
    return "";
}

StressSummary runStressSweep(juce::AudioProcessor& plugin, const StressPlan& plan, juce::uint32 seed)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto parameters = automatedParameters(plugin);
    // A positive count in the plan wins; otherwise the wider of the input and output sides is
    // used, as processBlock shares one buffer for both.
    const int channels = plan.numChannels > 0 ? plan.numChannels
                                              : juce::jmax(plugin.getTotalNumInputChannels(),
                                                           plugin.getTotalNumOutputChannels());

    // Runs are grouped by rate: the fixed sizes first, then the varying and the oversized run if
    // wanted. Two rates, three sizes and both extras make 2 * (3 + 2) = 10 runs.
    std::vector<StressRun> runs;
    for (const auto rate : plan.sampleRates)
    {
        for (const auto size : plan.blockSizes)
            runs.push_back({ rate, size, BlockPattern::fixed, channels });
        if (plan.varyingBlocks)
            runs.push_back({ rate, plan.blockSizes.empty() ? 4096 : plan.blockSizes.back(),
                             BlockPattern::varying, channels });
        if (plan.oversizedBlocks)
            runs.push_back({ rate, 512, BlockPattern::oversized, channels });
    }

    StressSummary summary;
    summary.seed = seed;
    summary.automatedParameters = (int)parameters.size();
    for (size_t i = 0; i < runs.size(); ++i)
    {
        // The shift leaves the low 16 bits for the run's index, so seed 1 gives 65536, 65537 and
        // so on. Widening first keeps the upper bits of the seed. As the index counts, reordering
        // the list changes what a given run plays.
        const auto runSeed = ((juce::int64)seed << 16) + (juce::int64)i;
        summary.runs.push_back(playRun(plugin, parameters, runs[i], plan, runSeed));
    }

    summary.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    return summary;
}

juce::var stressSummaryAsJson(const StressSummary& summary)
{
    // Serves only as an accumulator: counts are summed, the peak is the largest of the runs, and
    // its rate, size and pattern are not reported.
    StressRun totals;
    juce::Array<juce::var> runs;
    for (const auto& run : summary.runs)
    {
        runs.add(runAsJson(run));
        totals.numBlocks += run.numBlocks;
        totals.numSamples += run.numSamples;
        totals.nonFinite += run.nonFinite;
        totals.denormals += run.denormals;
        totals.peak = std::max(totals.peak, run.peak);
    }

    auto* total = new juce::DynamicObject();
    total->setProperty("numBlocks", totals.numBlocks);
    total->setProperty("numSamples", totals.numSamples);
    total->setProperty("nonFinite", totals.nonFinite);
    total->setProperty("denormals", totals.denormals);
    total->setProperty("peak", totals.peak);

    auto* root = new juce::DynamicObject();
    // juce::var has no unsigned form, and an int could not hold the upper half of the seed's
    // range.
    root->setProperty("seed", (juce::int64)summary.seed);
    root->setProperty("automatedParameters", summary.automatedParameters);
    root->setProperty("runs", runs);
    root->setProperty("totals", juce::var(total));
    root->setProperty("wallSeconds", summary.wallSeconds);
    return juce::var(root);
}

} // namespace tq::host
