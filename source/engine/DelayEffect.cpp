/*
 * Turns the controls and modulation sums into one block's settings, then runs a stereo delay with
 * interpolated taps, damped feedback and optional crossing of the channels. The result of
 * settingsFrom goes to setSettings, which converts seconds to samples using the rate and line
 * length that prepare stored. So prepare comes first, and settings have to be applied again after
 * a rate change. Both lines share one writeIndex, and the idle gate decides at the top of process
 * whether a block is worked on at all.
 */
#include "engine/DelayEffect.h"

#include "engine/EffectModulation.h"
#include "engine/SyncBeatTable.h"
#include "engine/TinyValues.h"

#include <algorithm>
#include <cmath>

namespace tq
{

DelayEffect::Settings DelayEffect::settingsFrom(const Controls& controls, const float* modulation,
                                                float tempo)
{
    const float timeModulation = modulationOf(modulation, DlyTime);
    const int sync = static_cast<int>(controls.sync);

    Settings s;
    double time = 0.0;
    if (sync > 0)
    {
        // Modulation moves a synced delay by whole steps of the choice list; the
        // lookup holds a step past either end at the first or last choice.
        const int steps = static_cast<int>(std::lround(4.0f * timeModulation));
        // A modulation of 0.3 gives lround(1.2) = 1, the next choice in the list; anything smaller
        // than 0.125 either way moves nothing.
        time = delaySyncSeconds(sync + steps, tempo);
    }
    else
    {
        time = controls.time + 0.5f * timeModulation;
    }
    s.timeSeconds = std::clamp(time, 0.01, maxSeconds);

    s.feedback = std::clamp(controls.feedback + modulationOf(modulation, DlyFeed), 0.0f, 0.9f);
    s.mix = modulatedUnit(controls.mix, modulation, DlyMix);
    s.damping = modulatedUnit(controls.damp, modulation, DlyDamp);
    s.spread = modulatedUnit(controls.spread, modulation, DlySprd);
    s.pingPong = controls.ping > 0.5f;
    return s;
}

void DelayEffect::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    length = static_cast<int>(maxSeconds * sampleRate);
    bufferLeft.assign(static_cast<size_t>(length), 0.0f);
    bufferRight.assign(static_cast<size_t>(length), 0.0f);
    writeIndex = 0;
    dampLeft = dampRight = 0.0f;
    idle.setMemory(length);
    idle.wake();

    // Times set for a longer line must not read past the new one.
    delayLeft = std::clamp(delayLeft, 1.0, length - 1.0);
    delayRight = std::clamp(delayRight, 1.0, length - 1.0);
}

void DelayEffect::reset()
{
    std::fill(bufferLeft.begin(), bufferLeft.end(), 0.0f);
    std::fill(bufferRight.begin(), bufferRight.end(), 0.0f);
    writeIndex = 0;
    dampLeft = dampRight = 0.0f;
    idle.wake();
}

void DelayEffect::setSettings(const Settings& settings)
{
    feedback = settings.feedback;
    mix = settings.mix;
    damping = settings.damping;
    pingPong = settings.pingPong;

    // The shortest delay is one sample because process reads its taps before it writes: the slot
    // at writeIndex still holds the oldest sample then.
    const double longest = length - 1.0;
    delayLeft = std::clamp(settings.timeSeconds * sampleRate, 1.0, longest);
    // With 0.5 s at 48000 Hz and spread 1, left is 24000 samples and right 36000. Near two seconds
    // the right channel meets the limit first, so the spread narrows until both sit at length - 1.
    delayRight = std::clamp((1.0 + 0.5 * settings.spread) * delayLeft, 1.0, longest);
}

float DelayEffect::tapAt(const std::vector<float>& buffer, double delay) const
{
    // With writeIndex 10 and a delay of 2.25 the position is 7.75, which blends a quarter of slot
    // 7 with three quarters of slot 8.
    double position = writeIndex - delay;
    if (position < 0.0)
        position += length;

    int index = static_cast<int>(position);
    const auto fraction = static_cast<float>(position - index);

    // A position a hair below zero rounds to exactly `length` once wrapped.
    if (index >= length)
        index -= length;

    const int next = index + 1 < length ? index + 1 : 0;
    return buffer[static_cast<size_t>(index)] +
           (buffer[static_cast<size_t>(next)] - buffer[static_cast<size_t>(index)]) * fraction;
}

void DelayEffect::process(float* left, float* right, int numSamples)
{
    if (bufferLeft.empty() || idle.skipBlock(left, right, numSamples))
        return;

    const float follow = 1.0f - damping;
    float wetPeak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];

        const float tapL = tapAt(bufferLeft, delayLeft);
        const float tapR = tapAt(bufferRight, delayRight);
        // Measured on the taps before the mix, so a low mix cannot make the gate rest while the
        // lines still hold sound.
        wetPeak = std::max(wetPeak, EffectIdleGate::peakOf(tapL, tapR));

        dampLeft += (tapL - dampLeft) * follow;
        dampRight += (tapR - dampRight) * follow;
        zeroIfTiny(dampLeft);
        zeroIfTiny(dampRight);

        const auto w = static_cast<size_t>(writeIndex);
        // Ping-pong feeds each line from the other side's damped tap, so an echo changes sides on
        // every repeat.
        bufferLeft[w] = inL + feedback * (pingPong ? dampRight : dampLeft);
        bufferRight[w] = inR + feedback * (pingPong ? dampLeft : dampRight);

        // The taps leave before damping: the first echo is undamped and each
        // later one has passed the damping once more.
        left[i] = (1.0f - mix) * inL + mix * tapL;
        right[i] = (1.0f - mix) * inR + mix * tapR;

        if (++writeIndex >= length)
            writeIndex = 0;
    }
    idle.afterBlock(wetPeak, numSamples);
}

} // namespace tq
