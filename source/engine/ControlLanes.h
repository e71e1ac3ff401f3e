#pragma once

namespace tq
{

// One run of the voices' pitch controls for several notes side by side: the
// glide, the private pitch and filter LFOs and the pitch they make. Each lane
// computes what FMVoice::renderControls computes for its note, to the bit.
struct ControlLanes
{
    static constexpr int maxLanes = 16;
    static constexpr double pitchLimitSemitones = 48.0; // either way of the note

    struct Lane
    {
        // The note's states, read and written.
        double* glide = nullptr;
        double* pitchPhase = nullptr;
        double* filterPhase = nullptr;
        // The last semitones the pitch factor was worked out for, and it.
        double* factorSemitones = nullptr;
        double* factor = nullptr;

        // The run's constants.
        double glideTarget = 0.0, glideCoef = 0.0, bendSemitones = 0.0;
        double pitchLfoStep = 0.0, filterLfoStep = 0.0;
        float flux = 0.0f, tremor = 0.0f, pitchEnvAmount = 0.0f;
        const float* pitchTable = nullptr; // the private LFOs' curves (LFO::tableSize points)
        const float* filterTable = nullptr;
        // Whether anything reads the filter LFO's value (the filter's wobble);
        // when not, it is left unwritten. The pitch LFO's curve is read only
        // where flux or tremor hear it.
        bool filterCurveHeard = true;

        // Per sample: the smoothed pitch modulation and the pitch envelope in;
        // the modulation index scale, the filter LFO's value and the pitch out.
        const float* pitchModulation = nullptr;
        const float* pitchEnvelope = nullptr;
        float* index = nullptr;
        float* filterLfoValue = nullptr;
        double* pitch = nullptr;
    };

    int count = 0;
    Lane lanes[maxLanes];
};

} // namespace tq
