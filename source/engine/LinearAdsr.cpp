/*
 * Produces a linear envelope, one sample at a time or in runs. noteOn and noteOff choose the
 * stage, a step method moves envelopeVal by that stage's rate, and goToNextState hands over once
 * the step reaches its limit. getNextSample and render use the same steps, so calls to them can be
 * mixed. setParameters derives the rates, and noteOn passes over an attack or decay whose rate is
 * not positive.
 */
#include "engine/LinearAdsr.h"

#include <algorithm>

namespace tq
{

void LinearAdsr::noteOn() noexcept
{
    // The level is not cleared, so a retriggered note climbs from where it stands: from 0.4 it
    // needs only 60% of the attack time.
    if (attackRate > 0.0f)
    {
        state = State::attack;
    }
    else if (decayRate > 0.0f)
    {
        envelopeVal = 1.0f;
        state = State::decay;
    }
    else
    {
        envelopeVal = parameters.sustain;
        state = State::sustain;
    }
}

void LinearAdsr::noteOff() noexcept
{
    if (state == State::idle)
        return;
    if (parameters.release > 0.0f)
    {
        // Measured from the current level, so the fall takes the full release time even when the
        // attack was cut short: 0.5 over 0.1 s at 44100 Hz is 0.5 / 4410 per sample.
        releaseRate = (float)(envelopeVal / (parameters.release * sampleRate));
        state = State::release;
    }
    else
    {
        reset();
    }
}

void LinearAdsr::attackStep() noexcept
{
    envelopeVal += attackRate;
    if (envelopeVal >= 1.0f)
    {
        envelopeVal = 1.0f;
        goToNextState();
    }
}

void LinearAdsr::decayStep() noexcept
{
    envelopeVal -= decayRate;
    if (envelopeVal <= parameters.sustain)
    {
        envelopeVal = parameters.sustain;
        goToNextState();
    }
}

void LinearAdsr::releaseStep() noexcept
{
    envelopeVal -= releaseRate;
    if (envelopeVal <= 0.0f)
        goToNextState();
}

float LinearAdsr::getNextSample() noexcept
{
    switch (state)
    {
        case State::idle:
            return 0.0f;
        case State::attack:
            attackStep();
            break;
        case State::decay:
            decayStep();
            break;
        case State::sustain:
            envelopeVal = parameters.sustain;
            break;
        case State::release:
            releaseStep();
            break;
    }
    return envelopeVal;
}

template <typename Step>
int LinearAdsr::ramp(Step step, float* out, int i, int numSamples) noexcept
{
    // A step can change the state, so the starting stage is kept for comparison. The sample that
    // ends the stage is still written, and render resumes at the next index.
    const State stage = state;
    while (i < numSamples && state == stage)
    {
        (this->*step)();
        out[i++] = envelopeVal;
    }
    return i;
}

void LinearAdsr::render(float* out, int numSamples) noexcept
{
    // Each ramp runs in a loop of its own until it ends its stage; the
    // stages without a ramp fill the rest of the run.
    int i = 0;
    while (i < numSamples)
    {
        switch (state)
        {
            case State::idle:
                std::fill(out + i, out + numSamples, 0.0f);
                return;
            case State::sustain:
                envelopeVal = parameters.sustain;
                std::fill(out + i, out + numSamples, envelopeVal);
                return;
            case State::attack:
                i = ramp(&LinearAdsr::attackStep, out, i, numSamples);
                break;
            case State::decay:
                i = ramp(&LinearAdsr::decayStep, out, i, numSamples);
                break;
            case State::release:
                i = ramp(&LinearAdsr::releaseStep, out, i, numSamples);
                break;
        }
    }
}

void LinearAdsr::recalculateRates() noexcept
{
    auto getRate = [](float distance, float timeInSeconds, double sr)
    { return timeInSeconds > 0.0f ? (float)(distance / (timeInSeconds * sr)) : -1.0f; };

    attackRate = getRate(1.0f, parameters.attack, sampleRate);
    decayRate = getRate(1.0f - parameters.sustain, parameters.decay, sampleRate);
    releaseRate = getRate(parameters.sustain, parameters.release, sampleRate);

    // New parameters can leave the running stage without a positive rate, or a decay already at or
    // below its sustain level. Moving on here keeps a rate of 0 from holding the stage and -1 from
    // running it backwards.
    if ((state == State::attack && attackRate <= 0.0f) ||
        (state == State::decay && (decayRate <= 0.0f || envelopeVal <= parameters.sustain)) ||
        (state == State::release && releaseRate <= 0.0f))
    {
        goToNextState();
    }
}

void LinearAdsr::goToNextState() noexcept
{
    if (state == State::attack)
        state = decayRate > 0.0f ? State::decay : State::sustain;
    else if (state == State::decay)
        state = State::sustain;
    else if (state == State::release)
        reset();
}

} // namespace tq
