#pragma once

// How loud a generated patch will be, judged from the few controls that add
// the most level, and the master volume that evens it out. It is a rough
// guide, not a measurement: it keeps random patches in a usable band so that
// pressing Random does not jump from a whisper to clipping.
namespace tq
{

struct LoudnessInputs
{
    float mod1Level = 0.0f, mod2Level = 0.0f;
    float drive = 1.0f;
    bool xorOn = false;
    float dispAmt = 0.0f;
    float vortex = 0.5f, plasma = 0.5f, helix = 0.0f;
    bool delayOn = false;
    float delayMix = 0.0f;
    bool reverbOn = false;
    float reverbMix = 0.0f;
    bool filterOn = true;
};

// A relative loudness, 1 for a plain patch and larger as levels, drive,
// folding, macros and effects pile up.
float estimateLoudness(const LoudnessInputs& inputs);

// The master volume (0.15..0.85) for a patch of an envelope archetype 0..4
// with that estimate: percussive archetypes may sit a little louder.
float balancedVolume(int archetype, float estimate);

} // namespace tq
