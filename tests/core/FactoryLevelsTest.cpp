#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Stepping through the factory presets must not be a volume ride, a chord
// must not clip, and every sound must have died away within the tail the
// plug-in reports. Loudness is ITU-R BS.1770 as libebur128 measures it.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int heldNote = 48;            // C3
constexpr int triad[] = { 60, 64, 67 }; // C4 major
constexpr juce::uint8 velocity = 100;
constexpr double holdSeconds = 2.0;
constexpr double triadReleaseSeconds = 1.0;
constexpr double tailSeconds = 12.0; // what the processor reports
constexpr double tailWindowSeconds = 0.25;

constexpr double targetLoudness = -18.0;  // LUFS
constexpr double loudnessTolerance = 4.0; // LU
constexpr double highestTruePeak = 0.0;   // dBTP
constexpr double loudestTail = -80.0;     // dBFS

// Once the release has gone this quiet for a second, nothing audible follows.
constexpr float silence = 3.0e-6f; // about -110 dBFS

// Sounds whose C4 triad peaks more than 22 dB above the loudness of their
// held C3: the three voices start in phase and share their noise, so the
// chord peaks at almost three times one voice, and the short hits among them
// last less than the meter's 400 ms block. At the true-peak ceiling they
// still measure below the loudness band, and their level may only move as a
// whole, so they sit at that ceiling instead: as loud as their chord allows.
const std::set<std::string> heldToPeakCeiling{ "Brainperc", "Click Dust", "Psy Bass", "Squeezed",
                                               "Toy Snare" };
constexpr double ceilingReach = -1.0; // dBTP

struct Measures
{
    std::string name;
    bool isInit = false;
    double loudness = 0.0;  // LUFS of a held C3 and its release
    double truePeak = 0.0;  // dBTP of a C4 triad
    double tailLevel = 0.0; // dBFS peak, tailSeconds after the release
};

double toDecibels(double gain)
{
    return gain > 0.0 ? 20.0 * std::log10(gain) : -400.0;
}

// One libebur128 meter over a stereo render.
class Meter
{
public:
    explicit Meter(int mode)
        : state(ebur128_init(2, (unsigned long)sampleRate, mode), &destroy)
    {
    }

    void add(const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        interleaved.resize((size_t)numSamples * 2);
        for (int i = 0; i < numSamples; ++i)
        {
            interleaved[(size_t)i * 2] = buffer.getSample(0, i);
            interleaved[(size_t)i * 2 + 1] = buffer.getSample(1, i);
        }
        ebur128_add_frames_float(state.get(), interleaved.data(), (size_t)numSamples);
    }

    double loudness() const
    {
        double value = -HUGE_VAL;
        ebur128_loudness_global(state.get(), &value);
        return value;
    }

    double truePeakDecibels() const
    {
        double highest = 0.0;
        for (unsigned int channel = 0; channel < 2; ++channel)
        {
            double value = 0.0;
            ebur128_true_peak(state.get(), channel, &value);
            highest = std::max(highest, value);
        }
        return toDecibels(highest);
    }

private:
    static void destroy(ebur128_state* s) { ebur128_destroy(&s); }

    std::unique_ptr<ebur128_state, decltype(&destroy)> state;
    std::vector<float> interleaved;
};

// Plays the notes from the start, releases them after holdSeconds and keeps
// rendering for `after` seconds, handing every block to `listen` with the
// block's start relative to the release. Stops early once the release has
// been silent for a second.
template <typename Listener>
void play(TarquellProcessor& processor, std::initializer_list<int> notes, double after, Listener&& listen)
{
    // Every preset starts from the same LFO phases and clean effects, and the
    // load's reset (which drops the MIDI of its block) is behind us.
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    const auto release = (juce::int64)std::llround(holdSeconds * sampleRate);
    const auto end = release + (juce::int64)std::llround(after * sampleRate);
    juce::int64 lastSound = 0;
    for (juce::int64 start = 0; start < end; start += blockSize)
    {
        const int length = (int)std::min<juce::int64>(blockSize, end - start);
        midi.clear();
        for (const int note : notes)
        {
            if (start == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, note, velocity), 0);
            if (release >= start && release < start + length)
                midi.addEvent(juce::MidiMessage::noteOff(1, note), (int)(release - start));
        }
        buffer.setSize(2, length, false, false, true);
        processor.processBlock(buffer, midi);
        listen(buffer, length, start - release);

        if (buffer.getMagnitude(0, length) > silence || buffer.getMagnitude(1, length) > silence)
            lastSound = start + length;
        if (start > release && start - std::max(lastSound, release) > (juce::int64)sampleRate)
            break;
    }
}

Measures measure(TarquellProcessor& processor, int index)
{
    Measures m;
    m.name = processor.presets[(size_t)index].name.toStdString();
    m.isInit = processor.presets[(size_t)index].category == "Init";
    processor.loadPreset(index);

    Meter held(EBUR128_MODE_I);
    float tailPeak = 0.0f;
    const auto tailStart = (juce::int64)std::llround(tailSeconds * sampleRate);
    play(processor, { heldNote }, tailSeconds + tailWindowSeconds,
         [&](const juce::AudioBuffer<float>& buffer, int length, juce::int64 sinceRelease)
         {
             held.add(buffer, length);
             for (int i = 0; i < length; ++i)
                 if (sinceRelease + i >= tailStart)
                     tailPeak = std::max(
                         { tailPeak, std::abs(buffer.getSample(0, i)), std::abs(buffer.getSample(1, i)) });
         });
    m.loudness = held.loudness();
    m.tailLevel = toDecibels(tailPeak);

    Meter chord(EBUR128_MODE_TRUE_PEAK);
    play(processor, { triad[0], triad[1], triad[2] }, triadReleaseSeconds,
         [&](const juce::AudioBuffer<float>& buffer, int length, juce::int64) { chord.add(buffer, length); });
    m.truePeak = chord.truePeakDecibels();
    return m;
}

// Every factory preset, each in a processor of its own so that no preset
// inherits another's random generators, measured a few at a time on threads
// of their own. The processors are made and destroyed on this thread.
std::vector<Measures> measureFactoryPresets()
{
    const size_t numThreads = std::clamp(std::thread::hardware_concurrency(), 1u, 3u);
    std::vector<int> factory;
    {
        const TarquellProcessor lister;
        for (size_t i = 0; i < lister.presets.size(); ++i)
            if (lister.presets[i].isFactory)
                factory.push_back((int)i);
    }

    std::vector<Measures> results(factory.size());
    for (size_t first = 0; first < factory.size(); first += numThreads)
    {
        std::vector<std::unique_ptr<TarquellProcessor>> processors;
        std::vector<std::thread> workers;
        for (size_t k = first; k < std::min(first + numThreads, factory.size()); ++k)
        {
            processors.push_back(std::make_unique<TarquellProcessor>());
            processors.back()->setPlayConfigDetails(0, 2, sampleRate, blockSize);
            workers.emplace_back([&results, k, index = factory[k], p = processors.back().get()]
                                 { results[k] = measure(*p, index); });
        }
        for (auto& worker : workers)
            worker.join();
    }
    return results;
}
} // namespace

TEST(FactoryPresetLevels, EveryPresetIsLevelMatchedUnclippedAndSilentWithinTheTail)
{
    const auto results = measureFactoryPresets();
    ASSERT_EQ(results.size(), 154u);

    double quietest = HUGE_VAL, loudest = -HUGE_VAL;
    for (const auto& m : results)
    {
        std::printf("%-22s %7.2f LUFS  %6.2f dBTP  tail %7.1f dBFS\n", m.name.c_str(), m.loudness, m.truePeak,
                    m.tailLevel);
        SCOPED_TRACE(m.name);
        EXPECT_LT(m.tailLevel, loudestTail) << "still sounding after the reported tail";
        if (m.isInit)
            continue; // the fresh sound: every parameter at its default

        quietest = std::min(quietest, m.loudness);
        loudest = std::max(loudest, m.loudness);
        EXPECT_LE(m.truePeak, highestTruePeak) << "C4 triad";
        if (heldToPeakCeiling.count(m.name) != 0)
            EXPECT_GE(m.truePeak, ceilingReach) << "C4 triad, held to the ceiling";
        else
            EXPECT_NEAR(m.loudness, targetLoudness, loudnessTolerance) << "held C3";
    }
    std::printf("loudness of a held C3: %.1f to %.1f LUFS, spread %.1f LU\n", quietest, loudest,
                loudest - quietest);
}
