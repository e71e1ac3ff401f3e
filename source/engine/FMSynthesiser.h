#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq
{

// JUCE's synthesiser with a voice-stealing choice that allocates nothing:
// JUCE 7 empties and refills a heap array on the audio thread every time it
// steals. The choice itself is the usual one: the oldest voice already on the
// requested note, then the oldest released voice, then the oldest voice whose
// key is up, then the oldest voice at all, sparing the lowest and highest held
// notes as long as anything else can go (the highest goes before the lowest).
class FMSynthesiser : public juce::Synthesiser
{
public:
    static constexpr int maxStealableVoices = 32;

protected:
    // The synthesiser's own voices render together, stage by stage; any
    // other voice renders on its own, as JUCE would render it.
    void renderVoices(juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

    juce::SynthesiserVoice* findVoiceToSteal(juce::SynthesiserSound* soundToPlay, int midiChannel,
                                             int midiNoteNumber) const override;
};

} // namespace tq
