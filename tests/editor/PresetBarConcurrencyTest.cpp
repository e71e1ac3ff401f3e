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

// A host changes programs on a thread of its own while the editor's tick runs
// back to back. A tick that saw the new state generation with the previous
// name would leave that name standing: nothing moves the generation again.
// So once the host is done, one more tick must show the program it chose,
// whether the change goes between factory presets, from a user preset to a
// factory one or back.
TEST_F(PresetBarConcurrency, TheBarFollowsEveryProgramChangeOfAHostThread)
{
    TarquellProcessor source;
    for (const auto* name : { "Mine A", "Mine B" })
        ASSERT_TRUE(source.saveUserPreset(name, "Pad"));
    processor.scanPresets();
    auto& editor = openEditor();

    // User, factory, user, then factory presets: each differs in name from
    // the one before, which the loop checks.
    std::vector<int> factory, user;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        (processor.presets[(size_t)i].isFactory ? factory : user).push_back(i);
    ASSERT_EQ(user.size(), 2u);
    ASSERT_GT(factory.size(), 20u);
    std::vector<int> programs{ user[0], factory[0], user[1] };
    programs.insert(programs.end(), factory.begin() + 1, factory.begin() + 20);

    PresetBrowserProbe bar(probe->presetBar());
    juce::StringArray stale;
    constexpr int changes = 100;
    for (int i = 0; i < changes; ++i)
    {
        const int program = programs[(size_t)i % programs.size()];
        const auto name = processor.getProgramName(program);
        ASSERT_NE(name, bar.displayText());

        std::atomic<bool> done{ false };
        std::thread host(
            [&]
            {
                processor.setCurrentProgram(program);
                done = true;
            });
        while (!done.load())
            editor.timerCallback();
        host.join();

        editor.timerCallback();
        if (bar.displayText() != name)
            stale.add(name + " showed as " + bar.displayText());
    }
    EXPECT_TRUE(stale.isEmpty()) << stale.size() << " of " << changes << ", first: " << stale[0];
}

} // namespace
} // namespace tq::test
