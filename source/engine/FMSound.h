#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq
{

// The synthesiser's only sound. It carries no data: every note on every
// channel plays the one patch the parameters describe.
class FMSound : public juce::SynthesiserSound
{
public:
    bool appliesToNote(int) override { return true; }
    bool appliesToChannel(int) override { return true; }
};

} // namespace tq
