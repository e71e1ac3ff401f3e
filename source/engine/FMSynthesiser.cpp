/*
 * Renders the synthesiser's voices in groups and picks which voice gives way when a new note finds
 * none free. The two jobs share only the inherited voice list and keep no state of their own.
 * Neither allocates: the group and the candidate list are fixed arrays on the stack.
 */
#include "engine/FMSynthesiser.h"

#include "engine/FMVoice.h"

#include <array>

namespace tq
{

void FMSynthesiser::renderVoices(juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Gathered in groups of the size the voices render together; the order
    // in which they add to the buffer stays the voices' order.
    FMVoice* group[FMVoice::maxVoicesTogether];
    int count = 0;
    const auto flush = [&]
    {
        // Also runs with an empty group, for instance after the loop when the last group was
        // exactly full, so renderTogether has to accept a count of 0.
        FMVoice::renderTogether(group, count, buffer, startSample, numSamples);
        count = 0;
    };
    for (auto* voice : voices)
    {
        if (auto* fm = dynamic_cast<FMVoice*>(voice))
        {
            group[count++] = fm;
            if (count == FMVoice::maxVoicesTogether)
                flush();
            continue;
        }
        // The gathered voices go first, otherwise this voice would be added to the buffer ahead of
        // its predecessors.
        flush();
        voice->renderNextBlock(buffer, startSample, numSamples);
    }
    flush();
}

juce::SynthesiserVoice* FMSynthesiser::findVoiceToSteal(juce::SynthesiserSound* soundToPlay, int,
                                                        int midiNoteNumber) const
{
    // Candidates, oldest first (insertion sort: the list is tiny).
    std::array<juce::SynthesiserVoice*, maxStealableVoices> candidates{};
    int count = 0;
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        if (count == maxStealableVoices || !voice->canPlaySound(soundToPlay))
            continue;

        int at = count++;
        // Shifts later starters up one place, so the list stays sorted by start after each
        // insertion.
        while (at > 0 && voice->wasStartedBefore(*candidates[(size_t)at - 1]))
        {
            candidates[(size_t)at] = candidates[(size_t)at - 1];
            --at;
        }
        candidates[(size_t)at] = voice;

        // A voice held only by a pedal does not count as released, so it can be protected as the
        // lowest or highest note too.
        if (!voice->isPlayingButReleased())
        {
            const int note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    if (count == 0)
        return nullptr;

    // A single held note is protected as the lowest.
    if (top == low)
        top = nullptr;

    auto firstWhere = [&](auto&& wanted) -> juce::SynthesiserVoice*
    {
        for (int i = 0; i < count; ++i)
            if (wanted(candidates[(size_t)i]))
                return candidates[(size_t)i];
        return nullptr;
    };
    auto unprotected = [&](juce::SynthesiserVoice* v) { return v != low && v != top; };

    // This pass ignores the protection: a repeated note replaces itself even when it is the lowest
    // or highest.
    if (auto* v = firstWhere([&](auto* c) { return c->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;
    if (auto* v = firstWhere([&](auto* c) { return unprotected(c) && c->isPlayingButReleased(); }))
        return v;
    if (auto* v = firstWhere([&](auto* c) { return unprotected(c) && !c->isKeyDown(); }))
        return v;
    // With 48, 60 and 72 held, 60 goes here even if 48 started first.
    if (auto* v = firstWhere(unprotected))
        return v;

    // Only protected voices are left by now, so low is set whenever top is null.
    return top != nullptr ? top : low;
}

} // namespace tq
