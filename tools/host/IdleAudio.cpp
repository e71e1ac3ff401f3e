/*
 * Prepares the plug-in and starts the thread on construction, runs silent blocks through it at the
 * pace of a steady clock, and on destruction stops the thread before releasing the plug-in.
 */
#include "host/IdleAudio.h"

#include <chrono>
#include <thread>

namespace tq::host
{

IdleAudio::IdleAudio(juce::AudioPluginInstance& p, double rate, int size)
    : juce::Thread("idle audio")
    , plugin(p)
    , sampleRate(rate)
    , blockSize(size)
{
    plugin.prepareToPlay(sampleRate, blockSize);
    startThread();
}

IdleAudio::~IdleAudio()
{
    // The thread has to be out of processBlock before releaseResources runs. It looks for the exit
    // request once a block, about 10.7 ms for 512 samples at 48 kHz.
    stopThread(2000);
    plugin.releaseResources();
}

void IdleAudio::run()
{
    const int channels = juce::jmax(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(juce::jmax(2, channels), blockSize);
    juce::MidiBuffer midi;
    const auto period = std::chrono::duration<double>((double)blockSize / sampleRate);
    auto next = std::chrono::steady_clock::now();

    while (!threadShouldExit())
    {
        buffer.clear();
        midi.clear();
        plugin.processBlock(buffer, midi);
        // Paced by the clock, not by the time each block took, as a device is.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(next);
    }
}

} // namespace tq::host
