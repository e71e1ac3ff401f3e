#include "editor/HostWindow.h"
#include "editor/PresetProbes.h"

#include "support/MessageLoop.h"

#include <functional>

namespace
{
// The host changes the sound behind the open editor's back, leaving it as
// unmodified as it was: the bar must still follow the name.
class PresetBarHostChange : public tq::test::WindowedEditorTest
{
protected:
    // Waits, with the message loop running, until the bar reads text.
    bool barShows(const juce::String& text)
    {
        PresetBrowserProbe bar(probe->presetBar());
        tq::test::pumpMessagesUntil([&] { return bar.displayText() == text; }, 5000);
        return bar.displayText() == text;
    }

    // A host's saved project: another instance with a program chosen.
    static juce::MemoryBlock savedStateWithProgram(int program)
    {
        TarquellProcessor other;
        other.setCurrentProgram(program);
        juce::MemoryBlock state;
        other.getStateInformation(state);
        return state;
    }
};

TEST_F(PresetBarHostChange, TheBarShowsWhatAHostProgramChangeOrStateRestoreLoaded)
{
    ASSERT_GT(processor.getNumPrograms(), 8);
    ASSERT_TRUE(barShows(processor.getProgramName(0)));

    struct Step
    {
        const char* what;
        int program;
        std::function<void(int)> load;
    };
    const std::vector<Step> steps = {
        { "a program change", 5, [this](int program) { processor.setCurrentProgram(program); } },
        { "a state restore", 8,
          [this](int program)
          {
              const auto state = savedStateWithProgram(program);
              processor.setStateInformation(state.getData(), (int)state.getSize());
          } },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        ASSERT_NE(processor.getProgramName(step.program),
                  PresetBrowserProbe(probe->presetBar()).displayText());
        step.load(step.program);
        EXPECT_FALSE(processor.isDirty.load()) << "the marker stays as it was";
        EXPECT_TRUE(barShows(processor.getProgramName(step.program)));
    }
}
} // namespace
