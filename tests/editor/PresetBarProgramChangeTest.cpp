// The preset bar after host program changes made on a thread of the host's
// own, with the editor's whole tick running beside them. Not among the
// ThreadSanitizer suites: that tick also marks undo transactions, which a
// load on another thread writes too.

#include "editor/PresetProbes.h"

#include <atomic>
#include <thread>
#include <vector>

namespace tq::test
{
namespace
{

class PresetBarProgramChange : public EditorTest
{
};

// A host changes programs on a thread of its own while the editor's tick runs
// back to back. A tick that saw the new state generation with the previous
// name would leave that name standing: nothing moves the generation again.
// So once the host is done, one more tick must show the program it chose,
// whether the change goes between factory presets, from a user preset to a
// factory one or back.
TEST_F(PresetBarProgramChange, TheBarFollowsEveryProgramChangeOfAHostThread)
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
