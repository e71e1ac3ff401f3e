// Runs under ThreadSanitizer with the other concurrency suites.

#include "editor/PresetProbes.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tq::test
{
namespace
{

class PresetBarConcurrency : public EditorTest
{
};

// A host restores projects that name user presets and changes programs from
// a thread of its own, while the preset bar on the message thread reads the
// loaded preset's name and the overlay and save dialog read which preset is
// loaded. Every read of what a host thread writes goes through the processor.
TEST_F(PresetBarConcurrency, HostRestoresAndProgramChangesWhileTheBarShowsTheName)
{
    std::vector<juce::MemoryBlock> states;
    {
        TarquellProcessor source;
        for (int i = 0; i < 4; ++i)
        {
            const auto name = "Mine " + juce::String(i);
            ASSERT_TRUE(source.saveUserPreset(name, "Pad"));
            source.loadUserPreset(name);
            states.emplace_back();
            source.getStateInformation(states.back());
        }
    }
    processor.scanPresets();

    PresetBrowser bar(processor, nullptr);
    bar.setSize(400, 28);
    PresetBrowserProbe barProbe(bar);
    PresetFilterState filter;
    PresetOverlay overlay(processor, &filter);
    overlay.setSize(900, 560);
    SaveOverlay saveDialog(processor);
    saveDialog.setSize(900, 560);

    // The host keeps loading until the message thread has read often enough.
    std::atomic<bool> stop{ false };
    std::thread host(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                if (i % 2 == 0)
                {
                    const auto& state = states[(size_t)(i / 2) % states.size()];
                    processor.setStateInformation(state.getData(), (int)state.getSize());
                }
                else
                {
                    processor.setCurrentProgram(i % 20);
                }
                // A host's loads come one at a time, not in a loop that
                // never lets go of the processor.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });

    for (int i = 0; i < 300; ++i)
    {
        bar.refresh();
        if (i % 50 == 0)
        {
            overlay.open();
            saveDialog.open();
        }
        std::this_thread::yield();
        if (i % 10 == 0)
            pumpMessages(1);
    }
    stop = true;
    host.join();

    const auto& last = states.back();
    processor.setStateInformation(last.getData(), (int)last.getSize());
    bar.refresh();
    EXPECT_EQ(barProbe.displayText(), "Mine 3");
}

} // namespace
} // namespace tq::test
