#pragma once

#include "engine/ControlLanes.h"
#include "engine/FMVoice.h"

namespace tq
{

// The per-sample values a run of one note hands from stage to stage.
struct FMVoice::Run
{
    int length = 0;

    double pitch[maxRun];          // Hz of the note after glide and pitch modulation
    double frequency[maxRun];      // one oscillator's Hz (the left carrier's in the carrier stage)
    double rightFrequency[maxRun]; // the right carrier's Hz, with the spread
    double syncRestart[maxRun];    // modulator 1's wraps, for hard sync
    // Where the oscillators stepped by the lanes read their waves, and at
    // which increments (two: the carriers step together).
    double positions[2][maxRun], increments[2][maxRun];
    float filterLfoValue[maxRun]; // 0..1
    float index[maxRun];          // phase-modulation index scale, 1 + flux x pitch LFO

    float volume[maxRun], cutoff[maxRun], level1[maxRun], level2[maxRun];
    float spread[maxRun], noise[maxRun], drive[maxRun];

    float mod1[maxRun], pm1[maxRun], mod2[maxRun], carrierPm[maxRun];
    float left[maxRun], right[maxRun]; // the carriers, then the shaped voice

    float scratch[3][maxRun];

    // The filter's coefficients for each sample, shared by the channels.
    double filterA1[maxRun], filterA2[maxRun], filterA3[maxRun], filterK[maxRun];

    // What the control lanes step for this note.
    ControlLanes::Lane controls;
};

// One lane of one voice in a render call: what the call set up for it, how
// many samples it renders (fewer than the call's when its fade-out ends the
// note), and whether that end came.
struct FMVoice::Note
{
    FMVoice* voice = nullptr;
    Lane* lane = nullptr;
    Run* run = nullptr;
    BlockSetup setup;
    int count = 0;
    bool ended = false;
};

} // namespace tq
