#pragma once

#include "engine/EngineParams.h"
#include "engine/LFODest.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What every modulatable knob of one editor shares: where the live modulation
// comes from, and whether the LFO section is offering the knobs as targets.
// Message thread only; the engine values are read without a lock.
struct ModSliderContext
{
    // The processor's engine records: modulation sums and LFO peaks.
    const tq::EngineParams* engine = nullptr;

    // Set while the LFO section waits for a click on a knob to pick a
    // destination; empty otherwise.
    std::function<void(tq::LFODest)> onPickDestination;

    // Knobs are being offered as targets (learn mode or an LFO drag).
    bool pickMode = false;
};

// Implemented by the component that owns the context (the editor); knobs and
// the LFO section find it by walking up their parent chain.
class ModSliderContextProvider
{
public:
    virtual ~ModSliderContextProvider() = default;
    virtual ModSliderContext* getContext() = 0;
};

// The nearest component above c that provides a context (the editor), or null.
inline juce::Component* findModSliderContextOwner(const juce::Component& c)
{
    for (auto* parent = c.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (dynamic_cast<ModSliderContextProvider*>(parent) != nullptr)
            return parent;
    return nullptr;
}

// The context of the nearest component above c that provides one, or null.
inline ModSliderContext* findModSliderContext(const juce::Component& c)
{
    auto* owner = findModSliderContextOwner(c);
    return owner != nullptr ? dynamic_cast<ModSliderContextProvider*>(owner)->getContext() : nullptr;
}
