#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The 24 LFO routing slots as a knob reads and writes them. Reads go through
// the parameter tree's raw values, looked up once per tree, because a knob's
// timer asks twenty times a second; writes go through the parameters so that
// the host hears of them. Message thread only.
class ModulationSlots
{
public:
    static constexpr int numLfos = 3;
    static constexpr int slotsPerLfo = 8;
    static constexpr int numSlots = numLfos * slotsPerLfo;

    // lfo counts from 0, slot from 1, as the knob's drag state does.
    static constexpr int indexOf(int lfo, int slot) { return lfo * slotsPerLfo + slot - 1; }
    static constexpr int lfoOf(int index) { return index / slotsPerLfo; }
    static constexpr int slotOf(int index) { return index % slotsPerLfo + 1; }

    // Looks the slot parameters up in a tree; does nothing when it is the one
    // already bound. Null, or a tree without them, reads as empty slots.
    void bind(juce::AudioProcessorValueTreeState* tree);

    int destinationAt(int index) const;
    float amountAt(int index) const;

    // Whether a slot routes to the destination; never true for "None".
    bool targets(int index, int destination) const;

    void setDestination(int index, int destination);
    void setAmount(int index, float amount);
    void clear(int index);

private:
    struct Slot
    {
        const std::atomic<float>* rawDestination = nullptr;
        const std::atomic<float>* rawAmount = nullptr;
        juce::RangedAudioParameter* destination = nullptr;
        juce::RangedAudioParameter* amount = nullptr;
    };

    static void write(juce::RangedAudioParameter* parameter, float value);

    juce::AudioProcessorValueTreeState* boundTree = nullptr;
    std::array<Slot, numSlots> slots{};
};
