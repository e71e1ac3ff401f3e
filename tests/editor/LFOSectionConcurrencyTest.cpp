// Runs under ThreadSanitizer with the other concurrency suites.

#include "editor/EditorTestSupport.h"
#include "editor/sections/LFOSection.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace tq::test
{
namespace
{

namespace ids = paramIds;

class LFOSectionConcurrency : public EditorTest
{
};

// With the panel open, a writer thread edits curves, the audio thread
// renders, and a host thread automates every LFO's wave, while the message
// thread runs the panel's timers, paints the curve and edits it by hand. The
// wave listeners only mark changes off the message thread; every curve read
// and write goes through the LFO's mutex.
TEST_F(LFOSectionConcurrency, CurveEditsRenderingAndWaveAutomationRunTogether)
{
    processor.prepareToPlay(48000.0, 256);
    LFOSection section(processor.apvts, processor);
    section.setSize(300, 150);
    auto& display = section.display();

    std::atomic<bool> stop{ false };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
            while (!stop.load())
            {
                buffer.clear();
                processor.processBlock(buffer, midi);
                midi.clear();
            }
        });
    std::thread host(
        [&]
        {
            int step = 0;
            while (!stop.load())
            {
                for (int n = 1; n <= 3; ++n)
                {
                    auto* wave = processor.apvts.getParameter(ids::lfoWave(n));
                    wave->setValueNotifyingHost(wave->convertTo0to1((float)((step + n) % 7)));
                }
                ++step;
                std::this_thread::yield();
            }
        });
    std::thread writer(
        [&]
        {
            juce::Random random(7);
            while (!stop.load())
            {
                std::vector<CurvePoint> curve{ { 0.0f, random.nextFloat(), 0.3f, CurvePoint::bendType } };
                for (int i = 1; i < 6; ++i)
                    curve.push_back(
                        { (float)i / 6.0f, random.nextFloat(), random.nextFloat() - 0.5f, i % 2 });
                curve.push_back({ 1.0f, 0.0f, 0.0f, CurvePoint::bendType });
                processor.lfos[(size_t)random.nextInt(3)].setCurvePoints(curve);
                std::this_thread::yield();
            }
        });

    const auto area = display.curveArea();
    const juce::Point<float> handle{ area.getX() + area.getWidth() / 12.0f, area.getCentreY() };
    for (int tick = 0; tick < 200; ++tick)
    {
        section.timerCallback();
        display.timerCallback();
        (void)paintWhole(display);

        display.mouseDown(mouseEventAt(display, handle, juce::ModifierKeys::leftButtonModifier, handle));
        display.mouseDrag(mouseEventAt(display, handle + juce::Point<float>{ 0.0f, (float)(tick % 9) - 4.0f },
                                       juce::ModifierKeys::leftButtonModifier, handle));
        display.mouseUp(mouseEventAt(display, handle, juce::ModifierKeys::leftButtonModifier, handle));
        display.mouseDoubleClick(
            mouseEventAt(display, { area.getX() + (float)(tick % 50) * 5.0f, area.getY() + 10.0f }));
        if (tick % 10 == 9)
            processor.undoManager.undo();
        if (tick % 3 == 0)
            section.selectTab((tick / 3) % 3);
    }

    stop.store(true);
    audio.join();
    host.join();
    writer.join();

    section.applyWaveChanges();
    for (const auto& lfo : processor.lfos)
        for (const auto& point : lfo.getCurvePoints())
            ASSERT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.tension));
}

} // namespace
} // namespace tq::test
