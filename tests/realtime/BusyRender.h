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

// An editor opened on a fresh instance starts it on the first preset; a
// state given to the processor, its own, keeps the busy patch instead.
void keepTheBusyPatchWhenTheEditorOpens(TarquellProcessor& processor);

// A host automating, as a host does from its audio thread before the block,
// the LFO waves and controls that the editor shows: every third block each
// takes its next value.
void automateShownControls(TarquellProcessor& processor);

// automateShownControls, then the callback.
void renderAutomatingShownControls(TarquellProcessor& processor, juce::AudioBuffer<float>& buffer,
                                   juce::MidiBuffer& midi);

// Renders on a thread of its own while this (the message) thread runs the
// message loop, so that an open editor's timers and the parameter attachments'
// updates run beside the audio as in a host.
void renderBesideTheMessageLoop(TarquellProcessor& processor, int seconds, RenderCallback render);

// Only the callbacks go through `render`; building the MIDI is the host's side.
void renderBusySeconds(TarquellProcessor& processor, int seconds, RenderCallback render);

} // namespace rt
