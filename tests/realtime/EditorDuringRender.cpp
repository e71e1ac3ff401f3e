/*
 * Renders the busy workload on a second thread while the calling thread keeps an editor open and
 * pumps its messages. The visualiser's frame counter ties the two together: the audio thread reads
 * it to decide when to stop, and its future tells the caller when to leave the loop.
 */
#include "EditorDuringRender.h"

#include "editor/HostWindow.h"
#include "support/MessageLoop.h"

#include <chrono>
#include <future>

namespace rt
{

EditorRender renderBusyWithEditorOpen(TarquellProcessor& processor, int seconds, RenderCallback render)
{
    constexpr int minimumFrames = 3;
    // Bounds the wait for frames: with seconds = 3, rendering ends after 3 if three frames were
    // drawn, otherwise it goes on second by second, up to 120.
    constexpr int mostSeconds = 120;

    EditorRender result;
    tq::test::HostWindow host;
    if (!host.open())
        return result;
    result.displayed = true;

    TarquellEditor editor(processor);
    TarquellEditorProbe probe(editor);
    host.hold(editor);
    auto& visualiser = probe.visualiser();
    const auto& report = visualiser.getRenderReport();

    auto audio = std::async(std::launch::async,
                            [&]
                            {
                                // Frames drawn before the audio starts must not count.
                                const int before = report.framesDrawn.load();
                                const auto framesSince = [&] { return report.framesDrawn.load() - before; };
                                for (int second = 0; second < mostSeconds &&
                                                     (second < seconds || framesSince() < minimumFrames);
                                     ++second)
                                    renderBusySeconds(processor, 1, render);
                                return framesSince();
                            });
    // The stamp is the editor's paint's; written here too, a machine too busy
    // to repaint the window on time does not detach the visualiser midway.
    while (audio.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    {
        visualiser.lastEditorPaintMs = juce::Time::getMillisecondCounter();
        tq::test::pumpMessages(5);
    }
    result.framesDuringAudio = audio.get();
    return result;
}

} // namespace rt
