#include <gtest/gtest.h>

#include "BusyRender.h"
#include "EditorDuringRender.h"

#include <mutex>

// Built with -fsanitize=realtime: every call made inside a function marked
// [[clang::nonblocking]] runs in RealtimeSanitizer's real-time context, where
// an allocation, a lock or a blocking system call ends the process with a
// report. JUCE's own synthesiser locks are let through by the suppressions in
// rtsan.supp; nothing else is.
//
// Clang's compile-time effect analysis would flag every call below, since it
// cannot see into the processor; the run-time check is the point here.
#pragma clang diagnostic ignored "-Wfunction-effects"

namespace
{
void renderNonblocking(TarquellProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    [[clang::nonblocking]]
{
    processor.processBlock(buffer, midi);
}

TEST(RealtimeSanitizer, TheBusyCallbackNeverAllocatesLocksOrBlocks)
{
    rt::BusyProcessor busy;
    rt::renderBusySeconds(busy.processor, 1, rt::renderPlain);
    rt::renderBusySeconds(busy.processor, 5, renderNonblocking);
}

void renderNonblockingAutomating(TarquellProcessor& processor, juce::AudioBuffer<float>& buffer,
                                 juce::MidiBuffer& midi) [[clang::nonblocking]]
{
    rt::automateShownControls(processor);
    processor.processBlock(buffer, midi);
}

// A host automating the LFO waves and shown controls from its audio thread
// while the editor is open: the wave listeners and the controls' attachments
// only mark the change, the message thread applies it.
TEST(RealtimeSanitizer, AutomatingTheShownControlsWithTheEditorOpenNeverAllocatesLocksOrBlocks)
{
    rt::BusyProcessor busy;
    rt::keepTheBusyPatchWhenTheEditorOpens(busy.processor);
    const std::unique_ptr<juce::AudioProcessorEditor> editor(busy.processor.createEditor());
    rt::renderBesideTheMessageLoop(busy.processor, 1, rt::renderAutomatingShownControls);
    rt::renderBesideTheMessageLoop(busy.processor, 5, renderNonblockingAutomating);
}

// The same in a host's window, where the controls are on screen and repaint.
TEST(RealtimeSanitizer, AutomatingTheShownControlsInAWindowNeverAllocatesLocksOrBlocks)
{
    rt::BusyProcessor busy;
    rt::keepTheBusyPatchWhenTheEditorOpens(busy.processor);
    rt::renderBusySeconds(busy.processor, 1, rt::renderAutomatingShownControls);
    const auto rendered = rt::renderBusyWithEditorOpen(busy.processor, 3, renderNonblockingAutomating);
    if (!rendered.displayed)
        GTEST_SKIP() << "needs a display";
}

// With the editor open the visualiser draws on threads of its own; the audio
// callback only writes the scope rings it reads.
TEST(RealtimeSanitizer, TheCallbackStaysCleanWhileTheEditorDrawsTheVisualiser)
{
    rt::BusyProcessor busy;
    rt::renderBusySeconds(busy.processor, 1, rt::renderPlain);
    const auto rendered = rt::renderBusyWithEditorOpen(busy.processor, 3, renderNonblocking);
    if (!rendered.displayed)
        GTEST_SKIP() << "needs a display";
    EXPECT_GE(rendered.framesDuringAudio, 3) << "the visualiser did not draw alongside";
}

// The check above only means something if the sanitizer is live and the
// suppressions leave ordinary locks and allocations alone.
[[gnu::noinline]] void allocateInRealtime(int size) [[clang::nonblocking]]
{
    auto* block = new int[(size_t)size];
    asm volatile("" : : "r"(block) : "memory");
    delete[] block;
}

[[gnu::noinline]] void lockInRealtime(std::mutex& m) [[clang::nonblocking]]
{
    const std::lock_guard<std::mutex> lock(m);
}

TEST(RealtimeSanitizerDeathTest, AnAllocationInTheCallbackIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(allocateInRealtime(64), "RealtimeSanitizer: unsafe-library-call");
}

TEST(RealtimeSanitizerDeathTest, AMutexInTheCallbackIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::mutex m;
    EXPECT_DEATH(lockInRealtime(m), "RealtimeSanitizer: unsafe-library-call");
}
} // namespace
