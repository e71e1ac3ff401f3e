#pragma once

#include "core/processor/PluginProcessor.h"

// The workload of the real-time checks: a processor with everything switched
// on, played with blocks of changing size, notes past eight voices,
// chords stealing every voice, controllers, bends, sustain, all-notes-off,
// resets and auditions.
namespace rt
{

// One audio callback; the check decides what surrounds it.
using RenderCallback = void (*)(TarquellProcessor&, juce::AudioBuffer<float>&, juce::MidiBuffer&);

void renderPlain(TarquellProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

// A prepared processor on the busy patch, with a host tempo so the synced
// paths run too.
struct BusyProcessor
{
    BusyProcessor();

    struct FixedTempo : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override;
    };

    FixedTempo tempo;
    TarquellProcessor processor;
};

// Only the callbacks go through `render`; building the MIDI is the host's side.
void renderBusySeconds(TarquellProcessor& processor, int seconds, RenderCallback render);

} // namespace rt
