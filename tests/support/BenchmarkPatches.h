#pragma once

class TarquellProcessor;

namespace tq::test
{

// The patches the render benchmarks play, also rendered by the factory render
// comparison so that a change to the engine is checked on them too.
enum class Patch
{
    Idle,
    IdleEffects, // nothing playing, all four master effects on
    Default,
    Heavy,    // every voice feature, all 24 LFO slots routed, the shaper on
    FullChain // the heavy patch through all four master effects
};

void applyPatch(TarquellProcessor& processor, Patch patch);

} // namespace tq::test
