#include "BusyRender.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <iterator>
#include <thread>

namespace rt
{
namespace
{
void set(TarquellProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// Everything switched on: custom and noise waves, every effect, the shaper,
// all 24 LFO slots (some synced), glide and sync.
void busyPatch(TarquellProcessor& p)
{
    set(p, "MONO", 0.0f);
    set(p, "MOD1_WAVE", 5.0f);
    set(p, "MOD2_WAVE", 6.0f);
    set(p, "CAR_WAVE", 5.0f);
    set(p, "SYNC", 1.0f);
    set(p, "XOR_ON", 1.0f);
    set(p, "PENV_ON", 1.0f);
    set(p, "PENV_AMT", 12.0f);
    set(p, "PORTA", 0.3f);
    set(p, "DISP_AMT", 0.4f);
    set(p, "DRIVE", 3.0f);
    set(p, "CAR_DRIFT", 0.5f);
    for (const char* on : { "DLY_ON", "REV_ON", "LIQ_ON", "RUB_ON", "SHAPER_ON", "SHAPER_RETRIG" })
        set(p, on, 1.0f);
    set(p, "DLY_SYNC", 4.0f);
    set(p, "SHAPER_SYNC", 3.0f);
    for (int n = 1; n <= 3; ++n)
    {
        const juce::String prefix = "LFO" + juce::String(n) + "_";
        set(p, prefix + "SYNC", n == 2 ? 6.0f : 0.0f);
        set(p, prefix + "RETRIG", 1.0f);
        for (int slot = 1; slot <= 8; ++slot)
        {
            set(p, prefix + "DEST" + juce::String(slot), (float)(1 + (n * 8 + slot * 7) % 64));
            set(p, prefix + "AMT" + juce::String(slot), 0.3f);
        }
    }
}
} // namespace

void renderPlain(TarquellProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processor.processBlock(buffer, midi);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> BusyProcessor::FixedTempo::getPosition() const
{
    PositionInfo info;
    info.setBpm(128.0);
    info.setIsPlaying(true);
    return info;
}

BusyProcessor::BusyProcessor()
{
    busyPatch(processor);
    processor.setPlayHead(&tempo);
    processor.prepareToPlay(48000.0, 1024);
}

void renderBusySeconds(TarquellProcessor& processor, int seconds, RenderCallback render)
{
    juce::AudioBuffer<float> buffer(2, 1024);
    juce::MidiBuffer midi;
    midi.ensureSize(4096); // hosts hand over buffers with room for the auditions
    juce::Random random(99);
    const int sizes[] = { 1, 7, 32, 64, 512, 1024, 300 };
    int block = 0;
    for (int done = 0; done < seconds * 48000; ++block)
    {
        const int n = sizes[block % 7];
        midi.clear();
        if (block % 5 == 0)
            midi.addEvent(
                juce::MidiMessage::noteOn(1, 36 + random.nextInt(48), (juce::uint8)(1 + random.nextInt(127))),
                random.nextInt(n));
        if (block % 11 == 0)
            midi.addEvent(juce::MidiMessage::noteOff(1, 36 + random.nextInt(48)), 0);
        // Chords that take every voice, the second while the notes stolen by
        // the first still fade out.
        if (block % 41 == 0 || block % 41 == 2)
            for (int v = 0; v < 8; ++v)
                midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 5 * v + block % 3, (juce::uint8)100), 0);
        if (block % 13 == 0)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, random.nextInt(128)), 0);
        if (block % 17 == 0)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 11, 64 + random.nextInt(64)), 0);
        if (block % 19 == 0)
            midi.addEvent(juce::MidiMessage::pitchWheel(1, random.nextInt(16384)), 0);
        if (block % 23 == 0)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, random.nextBool() ? 127 : 0), 0);
        if (block % 97 == 0)
            midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
        if (block % 101 == 0)
            processor.resetRequested = true;
        if (block % 53 == 0)
        {
            processor.auditionNoteOff = true;
            processor.auditionNoteOn = true;
        }

        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);
        render(processor, view, midi);
        done += n;
    }
}

void keepTheBusyPatchWhenTheEditorOpens(TarquellProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    processor.setStateInformation(state.getData(), (int)state.getSize());
}

void automateShownControls(TarquellProcessor& processor)
{
    // The waves of all three LFOs (the editor shows LFO 1's), and knobs,
    // switches and a choice box of the home page, the filter and the LFO
    // panel. Each control bound to one of them hears the change on this
    // thread.
    // The identifiers are made on the first call, in the unguarded warm-up:
    // a host's automation allocates nothing either.
    static const juce::String ids[] = { "LFO1_WAVE", "LFO2_WAVE", "LFO3_WAVE", "LFO1_RATE", "LFO1_RETRIG",
                                        "VORTEX",    "LIQ_ON",    "FILT_RES",  "FILT_TYPE", "FILT_ON" };
    static std::atomic<int> block{ 0 };
    const int b = block.fetch_add(1);
    if (b % 3 != 0)
        return;
    for (int n = 0; n < 3; ++n)
        if (auto* wave = processor.apvts.getParameter(ids[n]))
            wave->setValueNotifyingHost(wave->convertTo0to1((float)((b / 3 + 2 * n) % 7)));
    for (int n = 3; n < (int)std::size(ids); ++n)
        if (auto* parameter = processor.apvts.getParameter(ids[n]))
            parameter->setValueNotifyingHost((float)((b / 3 + n) % 8) / 7.0f);
}

void renderAutomatingShownControls(TarquellProcessor& processor, juce::AudioBuffer<float>& buffer,
                                   juce::MidiBuffer& midi)
{
    automateShownControls(processor);
    processor.processBlock(buffer, midi);
}

void renderBesideTheMessageLoop(TarquellProcessor& processor, int seconds, RenderCallback render)
{
    std::atomic<bool> done{ false };
    std::thread audio(
        [&]
        {
            renderBusySeconds(processor, seconds, render);
            done.store(true);
        });
    while (!done.load())
        tq::test::pumpMessages(5);
    audio.join();
}

} // namespace rt
