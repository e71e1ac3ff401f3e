#include "editor/EditorTestSupport.h"
#include "editor/PresetProbes.h"

#include <gtest/gtest.h>

#include <functional>

// The preset bar's Random button and Mutate control, as the editor wires
// them: each changes the sound as one undo step of its own name.
namespace
{
class PresetBarGenerator : public tq::test::EditorTest
{
protected:
    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return block;
    }
};

TEST_F(PresetBarGenerator, RandomAndMutateChangeTheSoundAsOneNamedUndoStepEach)
{
    openEditor();
    PresetBrowserProbe bar(probe->presetBar());
    processor.undoManager.clearUndoHistory();

    struct Case
    {
        const char* name;
        std::function<void()> press;
    };
    for (const auto& c : { Case{ "Randomize", [&] { bar.random().onClick(); } },
                           Case{ "Mutate", [&] { bar.mutate().onMutate(1.0f); } } })
    {
        SCOPED_TRACE(c.name);
        const auto before = state();
        c.press();
        EXPECT_NE(state(), before) << "the sound did not change";
        EXPECT_EQ(processor.undoManager.getUndoDescription(), c.name);
        processor.undoManager.beginNewTransaction();
    }
}
} // namespace
