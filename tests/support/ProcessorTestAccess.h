#pragma once

#include "core/processor/PluginProcessor.h"

// The processor's internals that tests check directly: the curve mirror, the
// pointer cache, the table attributes, the quiet period and the volume
// shaper's phase. Everything else goes through the processor's public surface.
struct TarquellProcessorTestAccess
{
    static void curveParameterChanged(TarquellProcessor& p, const juce::String& id, float value)
    {
        p.curveParameterChanged(id, value);
    }

    static void pushTablesToParameters(TarquellProcessor& p) { p.pushTablesToParameters(); }

    static void writeTableAttributes(TarquellProcessor& p, juce::ValueTree& state)
    {
        p.writeTableAttributes(state);
    }

    static void loadFavorites(TarquellProcessor& p) { p.loadFavorites(); }

    static void markCleanAfterLoad(TarquellProcessor& p) { p.markCleanAfterLoad(); }

    static const std::array<tq::LFORouting, 3>& lfoRouting(const TarquellProcessor& p)
    {
        return p.lfoRouting;
    }
    static const DelayParams& delayParams(const TarquellProcessor& p) { return p.delayParams; }
    static const ShaperParams& shaperParams(const TarquellProcessor& p) { return p.shaperParams; }
    static const tq::VolumeShaper& volumeShaper(const TarquellProcessor& p) { return p.volumeShaper; }
};
