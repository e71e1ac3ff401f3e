#include "engine/VolumeShaper.h"

#include "engine/EffectModulation.h"
#include "engine/SyncBeatTable.h"

#include <cmath>

namespace tq
{

void VolumeShaper::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    phase = 0.0;
    gain.reset((int)std::floor(sampleRate * rampSeconds));
    gain.setCurrentAndTargetValue(1.0f);
}

void VolumeShaper::setBlockSettings(const Controls& controls, const float* modulation, BlockTempo& tempo)
{
    const int sync = (int)controls.sync;
    const float cycleRate = sync > 0 ? shaperSyncRateHz(sync, tempo.get()) : controls.rate;

    // jmax with the floor first also turns a rate that is not a number into the floor.
    rate = juce::jmax(minRate, modulationOf(modulation, ShpRate) * rateModScale + cycleRate);
    depth = modulatedUnit(controls.depth, modulation, ShpDep);
}

void VolumeShaper::process(float* const* channels, int numChannels, int numSamples, const Steps& steps,
                           int retriggerPosition) noexcept
{
    const double increment = (double)rate / sampleRate;

    for (int j = 0; j < numSamples; ++j)
    {
        if (j == retriggerPosition)
            phase = 0.0;

        // The step comes from the phase before the advance, so a restart plays step 0.
        const int step = juce::jlimit(0, numSteps - 1, (int)((float)phase * (float)numSteps));
        const float y = steps[(size_t)step].load();

        phase += increment;
        if (phase >= 1.0)
            phase -= std::floor(phase);

        gain.setTargetValue(1.0f - (1.0f - y) * depth);
        float g = gain.getNextValue();
        if (g < silenceBelow)
            g = 0.0f;

        for (int c = 0; c < numChannels; ++c)
            channels[c][j] *= g;
    }
}

} // namespace tq
