#pragma once

#include "engine/LinearAdsr.h"

namespace tq
{

// An ADSR stage of the voice: JUCE's linear ADSR (as LinearAdsr) plus what the voice needs to know
// about it (its level, whether it is releasing) and a release that survives
// parameter changes.
//
// The ADSR recomputes its release rate from the sustain level whenever its
// parameters are set, which would cut a releasing note short (at once with
// sustain 0). While releasing, this class therefore hands the ADSR the level
// the release started from in place of the sustain, so the note keeps fading
// at its release time, and restores the real parameters at the next note-on.
class Envelope
{
public:
    using Parameters = LinearAdsr::Parameters;

    // The four values last applied, -1 until the first application.
    struct Cache
    {
        float attack = -1.0f, decay = -1.0f, sustain = -1.0f, release = -1.0f;
    };

    Envelope() noexcept;

    // Applies the four values when any of them moved by more than 1e-4 since
    // the cache was written, then updates the cache.
    static void setParametersIfChanged(Envelope& envelope, Cache& cache, float attack, float decay,
                                       float sustain, float release) noexcept;

    void setParameters(const Parameters& newParameters) noexcept;
    const Parameters& getParameters() const noexcept { return parameters; }

    // Recomputes the rates for the new rate at once.
    void setSampleRate(double newSampleRate) noexcept;

    void noteOn() noexcept;
    void noteOff() noexcept;
    void reset() noexcept;
    float getNextSample() noexcept
    {
        level = adsr.getNextSample();
        if (releasing && !adsr.isActive())
            leaveRelease();
        return level;
    }

    // The next numSamples samples, as many getNextSample calls would give.
    void render(float* out, int numSamples) noexcept;

    bool isActive() const noexcept { return adsr.isActive(); }
    bool isReleasing() const noexcept { return releasing; }
    float getLevel() const noexcept { return level; }

private:
    void applyToAdsr() noexcept;
    void leaveRelease() noexcept;

    LinearAdsr adsr;
    Parameters parameters{ 0.1f, 0.1f, 1.0f, 0.1f };
    float level = 0.0f;
    float releaseStartLevel = 0.0f;
    bool releasing = false;
};

} // namespace tq
