/*
 * Renders a stereo reverb sample by sample from settings that settingsFrom derives from controls
 * and modulation. Each input passes through pre-delay and diffuse, then enters its own runTankHalf
 * together with the other half's decayed output. The wet signal is summed from taps inside the
 * tank's lines, not from the halves' outputs. prepare sizes the lines, so it comes before process,
 * and before setSettings, which limits the pre-delay to the sized line.
 */
#include "engine/ReverbEffect.h"

#include "engine/EffectModulation.h"
#include "engine/TinyValues.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// Line lengths at the design rate, in the order of ReverbEffect::Line.
constexpr std::array<int, 16> designLengths{ 142, 107,  379, 277,  149,  113,  389,  283,
                                             672, 1800, 908, 2656, 4453, 3720, 4217, 3163 };

// Excursion of the tank's modulated allpasses, in whole samples.
constexpr float modulationDepth = 16.0f;
} // namespace

ReverbEffect::Settings ReverbEffect::settingsFrom(const Controls& controls, const float* modulation)
{
    const float size = modulatedUnit(controls.size, modulation, RevSize);
    const float damp = modulatedUnit(controls.damp, modulation, RevDamp);

    Settings s;
    // A size of 0.5 gives 0.575 and a size of 1 reaches 0.85; staying below 1 makes the sound
    // circulating between the halves die away.
    s.decay = std::min(size * 0.55f + 0.3f, 0.85f);
    // More damp closes the tank's low-pass: the tail gets darker.
    s.damping = (1.0f - damp) * 0.7f + 0.05f;
    s.mix = modulatedUnit(controls.mix, modulation, RevMix);
    s.width = modulatedUnit(controls.width, modulation, RevWdth);
    s.preDelayMs = std::clamp(controls.preDelayMs + 200.0f * modulationOf(modulation, RevPdly), 0.0f,
                              static_cast<float>(maxPreDelaySeconds * 1000.0));
    return s;
}

void ReverbEffect::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    const double scale = sampleRate / designRate;

    // The extra sample lets the read distance reach the full 200 ms: 8821 at 44100 Hz allows a
    // distance of 8820.
    const int preDelayLength = static_cast<int>(maxPreDelaySeconds * sampleRate) + 1;
    preDelayLeft.resize(preDelayLength);
    preDelayRight.resize(preDelayLength);

    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].resize(std::max(1, static_cast<int>(scale * designLengths[i])));
    // Taps share the lines' scale and truncation, and every design tap is shorter than the line it
    // reads, so none reaches past its line.
    for (size_t i = 0; i < taps.size(); ++i)
        taps[i] = static_cast<int>(scale * designTaps[i]);

    // The kept pre-delay is a sample count, only capped here; setSettings converts milliseconds at
    // the new rate.
    preDelay = std::min(preDelay, preDelayLength - 1);
    lfoPhase = 0.0;
    lfoIncrement = 1.0 / sampleRate;
    offsetHolds = -1;
    dampLeft = dampRight = 0.0f;
    reset();

    // The quiet time needed before resting is the sum of all line lengths, with the pre-delay
    // counted once because both channels fill theirs together: 29381 samples at the design rate.
    int memory = preDelayLength;
    for (const auto& line : lines)
        memory += line.length;
    idle.setMemory(memory);
}

void ReverbEffect::reset()
{
    preDelayLeft.clear();
    preDelayRight.clear();
    for (auto& line : lines)
        line.clear();
    // The modulation phase is left running; only prepare restarts it.
    leftTankOut = rightTankOut = 0.0f;
    dampLeft = dampRight = 0.0f;
    idle.wake();
}

void ReverbEffect::setSettings(const Settings& settings)
{
    decay = settings.decay;
    damping = settings.damping;
    diffusion1 = 0.75f;
    diffusion2 = 0.625f;
    mix = settings.mix;
    width = settings.width;

    const int longest = std::max(0, preDelayLeft.length - 1);
    // Truncates to whole samples: 25 ms at 44100 Hz is 1102.5, so 1102.
    preDelay = std::clamp(static_cast<int>(settings.preDelayMs * 0.001 * sampleRate), 0, longest);
}

// Relies on a channel's four diffusers standing next to each other in Line, so the argument must
// be diffuserL1 or diffuserR1.
float ReverbEffect::diffuse(float input, int firstDiffuser)
{
    float x = lines[static_cast<size_t>(firstDiffuser)].allpass(input, diffusion1);
    x = lines[static_cast<size_t>(firstDiffuser + 1)].allpass(x, diffusion1);
    x = lines[static_cast<size_t>(firstDiffuser + 2)].allpass(x, diffusion2);
    return lines[static_cast<size_t>(firstDiffuser + 3)].allpass(x, diffusion2);
}

float ReverbEffect::runTankHalf(float input, int modulationOffset, Line modAllpass, Line delay1,
                                float& dampState, Line allpass, Line delay2)
{
    // The modulated allpass never reads further back than its own length.
    auto& modulated = lines[modAllpass];
    // Positive offsets clamp to the full length, and the halves get opposite signs, so they move
    // in turn: at the design rate an offset of 5 reads 672 on the left and 903 on the right.
    const int distance = std::clamp(modulated.length + modulationOffset, 1, modulated.length);
    const float delayed = modulated.read(distance);
    const float v = input - diffusion1 * delayed;
    modulated.write(v);
    const float y = delayed + diffusion1 * v;

    auto& firstDelay = lines[delay1];
    const float out = firstDelay.oldest();
    firstDelay.write(y);

    // One-pole low-pass: at 0.05 the state covers 5% of the gap to its input per sample, at 0.75
    // it covers 75%.
    dampState += (out - dampState) * damping;

    const float y2 = lines[allpass].allpass(dampState, diffusion2);

    auto& secondDelay = lines[delay2];
    const float tankOut = secondDelay.oldest();
    secondDelay.write(y2);
    return tankOut;
}

void ReverbEffect::updateModulationOffset()
{
    // The offset is the whole part of 16 sin(2 pi phase), the sine rounded to
    // float. A sine per sample was a good part of the reverb's cost, yet the
    // offset changes only a few dozen times per cycle: 16 sin moves by at most
    // 16 x 2 pi x lfoIncrement per sample, so its distance to the nearest whole
    // number (less a margin far above the sine's rounding) tells for how many
    // samples the offset certainly stays.
    if (--offsetHolds >= 0)
        return;

    constexpr double twoPi = 6.283185307179586;
    const float scaled = modulationDepth * static_cast<float>(std::sin(twoPi * lfoPhase));
    tankOffset = static_cast<int>(scaled);

    const double fraction = scaled - std::floor(scaled);
    const double distance = std::min(fraction, 1.0 - fraction) - 1.0e-4;
    const double fastest = modulationDepth * twoPi * lfoIncrement;
    // At 44100 Hz and phase 0.125, scaled is about 11.314, so the distance is 0.3136, the fastest
    // move 0.00228, and the offset holds for 137 more samples. A hold of 0 recomputes at the next
    // sample.
    offsetHolds = distance > 0.0 ? static_cast<int>(std::min(distance / fastest, 1.0e6)) : 0;
}

void ReverbEffect::process(float* left, float* right, int numSamples)
{
    if (lines[0].buffer.empty())
        return;

    if (idle.skipBlock(left, right, numSamples))
    {
        lfoPhase += lfoIncrement * numSamples;
        lfoPhase -= std::floor(lfoPhase);
        // The phase has jumped by a whole block, so the remaining hold count no longer applies.
        offsetHolds = -1;
        return;
    }

    float wetPeak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];

        float xL = inL, xR = inR;
        // The read precedes the write, so the line cannot supply the current sample; a pre-delay
        // of 0 has to bypass it.
        if (preDelay > 0)
        {
            xL = preDelayLeft.read(preDelay);
            preDelayLeft.write(inL);
            xR = preDelayRight.read(preDelay);
            preDelayRight.write(inR);
        }

        const float dL = diffuse(xL, diffuserL1);
        const float dR = diffuse(xR, diffuserR1);

        lfoPhase += lfoIncrement;
        if (lfoPhase >= 1.0)
            lfoPhase -= 1.0;
        updateModulationOffset();

        zeroIfTiny(leftTankOut);
        zeroIfTiny(rightTankOut);
        zeroIfTiny(dampLeft);
        zeroIfTiny(dampRight);

        leftTankOut = runTankHalf(dL + decay * rightTankOut, tankOffset, modAllpassL, delayL1, dampLeft,
                                  allpassL, delayL2);
        // The right half hears the left's output from this same sample, while the left heard the
        // right's from the previous one; swapping the calls changes the sound.
        rightTankOut = runTankHalf(dR + decay * leftTankOut, -tankOffset, modAllpassR, delayR1, dampRight,
                                   allpassR, delayR2);

        float wetL = 0.3f * (lines[delayL1].read(taps[0]) + lines[delayL1].read(taps[1]) -
                             lines[allpassR].read(taps[2]) + lines[delayR2].read(taps[3]) -
                             lines[delayL2].read(taps[4]) - lines[allpassL].read(taps[5]));
        float wetR = 0.3f * (lines[delayR1].read(taps[6]) + lines[delayR1].read(taps[7]) -
                             lines[allpassL].read(taps[8]) + lines[delayL2].read(taps[9]) -
                             lines[delayR2].read(taps[10]) - lines[allpassR].read(taps[11]));

        // Measured before width and mix, so a low mix cannot make a ringing tank look quiet.
        wetPeak = std::max({ wetPeak, EffectIdleGate::peakOf(wetL, wetR),
                             EffectIdleGate::peakOf(leftTankOut, rightTankOut) });

        const float mid = (wetL + wetR) * 0.5f;
        // With 0.6 and 0.2 the mid is 0.4: width 0 gives 0.4 on both sides, width 1 leaves them as
        // they were.
        wetL = (wetL - mid) * width + mid;
        wetR = (wetR - mid) * width + mid;

        left[i] = wetL * mix + (1.0f - mix) * inL;
        right[i] = wetR * mix + (1.0f - mix) * inR;
    }
    idle.afterBlock(wetPeak, numSamples);
}

} // namespace tq
