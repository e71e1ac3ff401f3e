/*
 * Drives a processor from a background thread, without pause between blocks, while a test works on
 * it from elsewhere. Construction prepares the processor before starting the thread; stop() ends
 * the loop and joins, and may be called again. The counters are atomic and can be read during the
 * run.
 */
#pragma once

#include "core/processor/PluginProcessor.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace tq::test
{

// Renders on its own thread until stopped, with a note now and then, and
// counts samples that are not finite.
class AudioThread
{
public:
    explicit AudioThread(TarquellProcessor& p)
        : processor(p)
    {
        processor.prepareToPlay(48000.0, 256);
        thread = std::thread([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int blocks() const { return numBlocks.load(); }
    int nonFinite() const { return numNonFinite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize(1024);
        for (int block = 0; running; ++block)
        {
            midi.clear();
            if (block % 4 == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 36 + (block * 7) % 48, (juce::uint8)100), 0);
            // Releases the note started two blocks earlier by using the same formula: block 4
            // starts 36 + 28 = 64, and block 6 computes (6 - 2) * 7 = 28 and ends 64.
            if (block % 4 == 2)
                midi.addEvent(juce::MidiMessage::noteOff(1, 36 + ((block - 2) * 7) % 48), 17);
            processor.processBlock(buffer, midi);

            int bad = 0;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    bad += std::isfinite(buffer.getSample(channel, i)) ? 0 : 1;
            numNonFinite += bad;
            ++numBlocks;
        }
    }

    TarquellProcessor& processor;
    std::atomic<bool> running{ true };
    std::atomic<int> numBlocks{ 0 }, numNonFinite{ 0 };
    std::thread thread;
};

} // namespace tq::test
