/*
 * Writes one benchmark patch into a processor through its parameters, harmonic tables and shaper
 * steps. applyPatch works in layers: the light patches return early, the others get the heavy
 * settings, and FullChain switches the four effects on last. What a patch does not write keeps the
 * value the processor already had.
 */
#include "support/BenchmarkPatches.h"

#include "core/processor/PluginProcessor.h"

namespace tq::test
{
namespace
{
void set(TarquellProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter(id);
    // The setter takes a normalised value, so the plain one goes through the parameter's own range
    // first.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

} // namespace

void applyPatch(TarquellProcessor& p, Patch patch)
{
    set(p, "MONO", 0.0f);
    if (patch == Patch::IdleEffects)
        for (const char* on : { "LIQ_ON", "RUB_ON", "DLY_ON", "REV_ON" })
            set(p, on, 1.0f);
    if (patch == Patch::Idle || patch == Patch::IdleEffects || patch == Patch::Default)
        return;

    set(p, "MOD1_WAVE", 5.0f); // Custom
    set(p, "MOD2_WAVE", 6.0f); // Noise
    set(p, "CAR_WAVE", 5.0f);
    for (auto* table : { &p.mod1Harmonics, &p.carHarmonics })
    {
        for (int h = 0; h < 8; ++h)
            table->amplitudes[(size_t)h].store(1.0f / (float)(h + 1));
        // Comes after the stores, so that it works from all eight new amplitudes, 1 down to 1/8.
        table->rebuild();
    }
    set(p, "FILT_ON", 1.0f);
    set(p, "FILT_CUTOFF", 1800.0f);
    set(p, "FILT_RES", 0.6f);
    set(p, "DISP_AMT", 0.5f);
    set(p, "DRIVE", 4.0f);
    set(p, "PORTA", 0.3f);
    set(p, "CAR_DRIFT", 0.5f);
    set(p, "CAR_NOISE", 0.2f);
    set(p, "CAR_SPREAD", 0.5f);
    set(p, "SYNC", 1.0f);

    // All 24 slots, voice destinations and the shaper's own, one LFO synced.
    for (int n = 1; n <= 3; ++n)
    {
        const juce::String prefix = "LFO" + juce::String(n) + "_";
        set(p, prefix + "SYNC", n == 2 ? 6.0f : 0.0f);
        for (int slot = 1; slot <= 8; ++slot)
        {
            // Stays within 1 to 64 and differs for all 24 slots: LFO 1 slot 1 gives 1 + 15 = 16,
            // LFO 3 slot 8 gives 1 + 80 % 64 = 17.
            const int dest = 1 + (n * 8 + slot * 7) % 64;
            set(p, prefix + "DEST" + juce::String(slot), (float)dest);
            set(p, prefix + "AMT" + juce::String(slot), 0.2f);
        }
    }
    set(p, "SHAPER_ON", 1.0f);
    set(p, "SHAPER_DEPTH", 0.8f);
    set(p, "SHAPER_SYNC", 3.0f);
    set(p, "SHAPER_RETRIG", 1.0f);
    for (int step = 0; step < 32; step += 3)
        p.shaperTable[(size_t)step].store(0.3f);

    if (patch == Patch::FullChain)
        for (const char* on : { "LIQ_ON", "RUB_ON", "DLY_ON", "REV_ON" })
            set(p, on, 1.0f);
}

} // namespace tq::test
