#include "core/processor/PluginProcessor.h"

#include "engine/BlockTempo.h"
#include "engine/GlobalModulation.h"
#include "engine/SyncBeatTable.h"

namespace
{
constexpr int auditionNote = 60;
constexpr juce::uint8 auditionVelocity = 89; // 0.7 of full scale

bool isNoteStart(const juce::MidiMessage& m)
{
    return m.isNoteOn() && m.getVelocity() > 0;
}

tq::VolumeShaper::Controls shaperControls(const ShaperParams& p) noexcept
{
    return { tq::readParam(p.rate, 4.0f), tq::readParam(p.sync), tq::readParam(p.depth, 0.75f) };
}
} // namespace

void TarquellProcessor::announceRestoredValuesToHost()
{
    programSinceLastBlock.store(false);
    if (!announceValuesNextBlock.exchange(false))
        return;

    // Runs at most once after a restore. The listeners' lock is the one the
    // host's own automation takes on this thread for every changed parameter,
    // and the values are unchanged, so only the VST3 client's queue is written.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners(parameter->getValue());
}

void TarquellProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    if (numSamples <= maxSliceSamples)
    {
        processSlice(buffer, midi);
        return;
    }

    // The global LFOs, the effects' settings and the shaper's controls move
    // once per callback. A host that bounces with blocks of thousands of
    // samples would otherwise hear a fast LFO as a slow stepped wobble, so a
    // long block plays as the run of short blocks it contains: the render is
    // the one a host calling with 512-sample blocks would get.
    for (int start = 0; start < numSamples; start += maxSliceSamples)
    {
        const int length = juce::jmin(maxSliceSamples, numSamples - start);
        const bool last = start + length >= numSamples;
        // Events stamped past the block's end stay with its last slice, as
        // they would reach the synthesiser in one unsliced call.
        sliceMidi.clear();
        sliceMidi.addEvents(midi, start, last ? -1 : length, -start);
        juce::AudioBuffer<float> slice(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                       length);
        processSlice(slice, sliceMidi);
    }
}

void TarquellProcessor::processSlice(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    announceRestoredValuesToHost();

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    buffer.clear();

    // Every synced stage of this block shares one play-head query, made only if
    // one of them is synced.
    const auto queryHostTempo = [this] { return hostTempo(); };
    tq::BlockTempo tempo(queryHostTempo);

    if (resetRequested.exchange(false))
    {
        synth.allNotesOff(0, false);
        delayEffect.reset();
        reverbEffect.reset();
        liquidEffect.clearStates();
        rubberEffect.clearStates();
        volumeShaper.resetPhase();
        midi.clear();
    }

    // The note-off goes first so that a restarted audition sounds until its own
    // note-off.
    if (auditionNoteOff.exchange(false))
        midi.addEvent(juce::MidiMessage::noteOff(1, auditionNote, (juce::uint8)0), 0);
    if (auditionNoteOn.exchange(false))
        midi.addEvent(juce::MidiMessage::noteOn(1, auditionNote, auditionVelocity), 0);

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (!message.isController())
            continue;
        if (message.getControllerNumber() == 1)
            engineParams.modWheel = (float)message.getControllerValue() / 127.0f;
        else if (message.getControllerNumber() == 11)
            engineParams.expression = (float)message.getControllerValue() / 127.0f;
    }

    if (tq::readSwitch(engineParams.mono))
    {
        for (const auto metadata : midi)
        {
            if (isNoteStart(metadata.getMessage()))
            {
                synth.allNotesOff(0, true);
                break;
            }
        }
    }

    int retriggerPosition = -1;
    for (const auto metadata : midi)
    {
        if (!isNoteStart(metadata.getMessage()))
            continue;

        for (size_t n = 0; n < lfos.size(); ++n)
            if (tq::readSwitch(lfoRouting[n].retrig))
                lfos[n].phase.store(0.0);

        if (tq::readSwitch(shaperParams.retrig))
            retriggerPosition = juce::jlimit(0, juce::jmax(0, numSamples - 1), metadata.samplePosition);
        break;
    }

    // From here on the modulation of every destination is constant for the block.
    tq::advanceGlobalLFOs(lfos, lfoRouting, engineParams, numSamples, tempo);

    synth.renderNextBlock(buffer, midi, 0, numSamples);

    float modulation[tq::numModTargets];
    for (size_t d = 0; d < (size_t)tq::numModTargets; ++d)
        modulation[d] = engineParams.modulation[d].load();

    const bool stereo = numChannels >= 2;
    float* left = stereo ? buffer.getWritePointer(0) : nullptr;
    float* right = stereo ? buffer.getWritePointer(1) : nullptr;

    if (tq::readSwitch(liquidParams.on) && stereo)
    {
        liquidEffect.setSettings(tq::LiquidEffect::settingsFrom(liquidParams.controls(), modulation));
        liquidEffect.process(left, right, numSamples);
    }

    if (tq::readSwitch(rubberParams.on) && stereo)
    {
        rubberEffect.setSettings(tq::RubberEffect::settingsFrom(rubberParams.controls(), modulation));
        rubberEffect.process(left, right, numSamples);
    }

    const bool delayOn = tq::readSwitch(delayParams.on);
    if (delayOn && !delayWasOn)
        delayEffect.reset();
    delayWasOn = delayOn;
    if (delayOn && stereo)
    {
        const bool synced = tq::readIndex(delayParams.sync) > 0;
        const float delayTempo = synced ? tempo.get() : tq::defaultSyncTempo;
        delayEffect.setSettings(
            tq::DelayEffect::settingsFrom(delayParams.controls(), modulation, delayTempo));
        delayEffect.process(left, right, numSamples);
    }

    const bool reverbOn = tq::readSwitch(reverbParams.on);
    if (reverbOn && !reverbWasOn)
        reverbEffect.reset();
    reverbWasOn = reverbOn;
    if (reverbOn && stereo)
    {
        reverbEffect.setSettings(tq::ReverbEffect::settingsFrom(reverbParams.controls(), modulation));
        reverbEffect.process(left, right, numSamples);
    }

    // The only stage after the synthesiser that also runs on a mono output.
    if (tq::readSwitch(shaperParams.on))
    {
        volumeShaper.setBlockSettings(shaperControls(shaperParams), modulation, tempo);
        volumeShaper.process(buffer.getArrayOfWritePointers(), numChannels, numSamples, shaperTable,
                             retriggerPosition);
    }
    // Also while the shaper is off: it holds its phase then, and a reset has
    // just set it back to the start.
    shaperPhase.store(volumeShaper.getPhase());

    if (numChannels >= 1)
        scopeLeft.write(buffer.getReadPointer(0), numSamples);
    if (numChannels >= 2)
        scopeRight.write(buffer.getReadPointer(1), numSamples);
}

void TarquellProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    announceRestoredValuesToHost();
    buffer.clear();
    midi.clear();
}

float TarquellProcessor::hostTempo() const
{
    juce::Optional<double> bpm;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            bpm = position->getBpm();
    return tq::hostTempoOrDefault(bpm);
}
