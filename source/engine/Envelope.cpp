#include "engine/Envelope.h"

#include <cmath>

namespace tq
{
namespace
{
constexpr float changeThreshold = 1e-4f;

bool moved(float cached, float value) noexcept
{
    return std::abs(value - cached) > changeThreshold;
}
} // namespace

Envelope::Envelope() noexcept
{
    adsr.setSampleRate(44100.0);
    adsr.setParameters(parameters);
}

void Envelope::setParametersIfChanged(Envelope& envelope, Cache& cache, float attack, float decay,
                                      float sustain, float release) noexcept
{
    if (!(moved(cache.attack, attack) || moved(cache.decay, decay) || moved(cache.sustain, sustain) ||
          moved(cache.release, release)))
        return;

    envelope.setParameters({ attack, decay, sustain, release });
    cache = { attack, decay, sustain, release };
}

void Envelope::setParameters(const Parameters& newParameters) noexcept
{
    parameters = newParameters;
    applyToAdsr();
}

void Envelope::setSampleRate(double newSampleRate) noexcept
{
    adsr.setSampleRate(newSampleRate);
    applyToAdsr();
}

void Envelope::applyToAdsr() noexcept
{
    if (!releasing)
    {
        adsr.setParameters(parameters);
        return;
    }

    // The ADSR takes its release slope from the sustain level; giving it the
    // level the release started from keeps the slope of a full release time.
    auto releaseParameters = parameters;
    releaseParameters.sustain = releaseStartLevel;
    adsr.setParameters(releaseParameters);
    releasing = adsr.isActive();
}

void Envelope::noteOn() noexcept
{
    // Out of the release first: the ADSR picks its stages from the parameters
    // it holds when the note starts, and a release's stand-in sustain would
    // otherwise hold the new note at the old level.
    leaveRelease();
    adsr.noteOn();

    // Without an attack the ADSR jumps to its peak (or straight to sustain);
    // the level follows it so that a note-off before the next sample releases
    // from where the ADSR really is.
    if (parameters.attack <= 0.0f)
        level = parameters.decay > 0.0f && parameters.sustain < 1.0f ? 1.0f : parameters.sustain;
}

void Envelope::noteOff() noexcept
{
    adsr.noteOff();
    releasing = adsr.isActive();
    releaseStartLevel = level;
}

void Envelope::reset() noexcept
{
    adsr.reset();
    level = 0.0f;
    leaveRelease();
}

void Envelope::render(float* out, int numSamples) noexcept
{
    // Stepped as a local copy: out cannot alias it, so its state stays in
    // registers from sample to sample. A release that ends within the run
    // leaves the ADSR idle, where the parameters it gets back change no
    // sample, so they are given back once at the end.
    Envelope stepped = *this;
    stepped.adsr.render(out, numSamples);
    if (numSamples > 0)
    {
        stepped.level = out[numSamples - 1];
        if (stepped.releasing && !stepped.adsr.isActive())
            stepped.leaveRelease();
    }
    *this = stepped;
}

// However a release ends (played out, reset, or a new note), the ADSR gets the
// real parameters back: the parameter cache of the voice only re-applies on a
// change, so a stand-in sustain left behind would hold the next note.
void Envelope::leaveRelease() noexcept
{
    if (!releasing)
        return;
    releasing = false;
    adsr.setParameters(parameters);
}

} // namespace tq
