#include <gtest/gtest.h>

#include "core/processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/RandomState.h"
#include "support/TempDataRoot.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

// Hosts create and destroy instances all the time: when scanning, when the
// user adds and removes tracks, and JUCE's VST3 client builds a short-lived
// second processor when a host asks for the compatibility class. Memory must
// stay flat over many lifetimes; the leak checker of the address-sanitizer
// build looks at the same tests byte by byte.

namespace
{
// A leak of one instance's delay lines (about 0.75 MB at 48 kHz) per cycle
// would grow by well over a hundred megabytes here.
constexpr double allowedGrowthMiB = 24.0;

// Under the address sanitizer freed memory waits in its quarantine (hundreds
// of megabytes), so the resident set shows what earlier tests freed, not what
// the plug-in keeps; there the leak checker alone judges these lifetimes.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARQUELL_RESIDENT_SET_HOLDS_QUARANTINE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TARQUELL_RESIDENT_SET_HOLDS_QUARANTINE)
constexpr bool residentSetShowsLeaks = false;
#else
constexpr bool residentSetShowsLeaks = true;
#endif

double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return (double)resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// Everything an instance allocates in its life: effects switched on, a state
// restored, a few blocks of notes at a rate of its own.
void liveALittle(TarquellProcessor& processor, const juce::MemoryBlock& state, double sampleRate)
{
    processor.setStateInformation(state.getData(), (int)state.getSize());
    processor.prepareToPlay(sampleRate, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + block * 3, (juce::uint8)100), block * 13);
        processor.processBlock(buffer, midi);
    }
    processor.releaseResources();
}

class InstanceLifetime : public ::testing::Test
{
protected:
    tq::test::ScopedTempDataRoot dataRoot;
    juce::MemoryBlock state;

    void SetUp() override
    {
        TarquellProcessor source;
        juce::Random random(77);
        tq::test::randomiseState(source, random);
        for (const char* on : { "DLY_ON", "REV_ON", "LIQ_ON", "RUB_ON", "SHAPER_ON" })
            source.apvts.getParameter(on)->setValueNotifyingHost(1.0f);
        source.getStateInformation(state);
    }

    // Runs cycles after a few warm-up ones (caches, pools and the log settle
    // there) and reports the growth of the resident set in MiB.
    double growthOver(int cycles, const char* what, const std::function<void(int)>& cycle)
    {
        for (int i = 0; i < 5; ++i)
            cycle(i);
        tq::test::pumpMessages(400); // the quiet-period timers of the loads fire and go

        const double before = residentMiB();
        EXPECT_GT(before, 1.0) << "/proc/self/statm gave no resident set size";
        for (int i = 0; i < cycles; ++i)
        {
            cycle(i);
            if (i % 25 == 0)
                tq::test::pumpMessages(1);
        }
        tq::test::pumpMessages(400);
        const double after = residentMiB();
        std::cout << "[          ] resident set " << before << " MiB before and " << after << " MiB after "
                  << cycles << " " << what << std::endl;
        return after - before;
    }
};

constexpr double rates[]{ 44100.0, 48000.0, 96000.0, 192000.0 };

TEST_F(InstanceLifetime, TwoHundredCreatePrepareProcessDestroyCyclesKeepMemoryFlat)
{
    const double growth = growthOver(200, "lifetimes",
                                     [&](int i)
                                     {
                                         auto processor = std::make_unique<TarquellProcessor>();
                                         liveALittle(*processor, state, rates[i % 4]);
                                     });
    if (residentSetShowsLeaks)
    {
        EXPECT_LT(growth, allowedGrowthMiB);
    }
}

TEST_F(InstanceLifetime, FiftyInstancePairsLivingSideBySideKeepMemoryFlat)
{
    const double growth = growthOver(50, "instance pairs",
                                     [&](int i)
                                     {
                                         // Created together, used in turn, destroyed in either order.
                                         auto first = std::make_unique<TarquellProcessor>();
                                         auto second = std::make_unique<TarquellProcessor>();
                                         liveALittle(*first, state, rates[i % 4]);
                                         liveALittle(*second, state, rates[(i + 1) % 4]);
                                         if (i % 2 == 0)
                                             first.reset();
                                         second.reset();
                                     });
    if (residentSetShowsLeaks)
    {
        EXPECT_LT(growth, allowedGrowthMiB);
    }
}
} // namespace
