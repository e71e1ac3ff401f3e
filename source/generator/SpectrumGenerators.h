#pragma once

#include "engine/HarmonicWavetable.h"

#include <juce_core/juce_core.h>

#include <array>

// Random 32-harmonic spectra for the operators' Custom wave. Amplitude index
// h holds harmonic h + 1. Every function draws from the generator's random
// source in a fixed order and returns a finished spectrum.
namespace tq
{

using Spectrum = std::array<float, HarmonicWavetable::numHarmonics>;

// Modulators get brighter but sparser spectra than the carrier, which is
// heard directly.
enum class SpectrumMode
{
    modulator,
    carrier
};

// The kinds randomSpectrum picks from.
enum SpectrumKind
{
    nearSineKind = 0,
    powerLawKind = 1,
    oddHarmonicsKind = 2,
    formantPeaksKind = 3,
    spacedPartialsKind = 4,
    notchedPowerLawKind = 5,
    sparsePartialsKind = 6,
    numSpectrumKinds = 7
};

// A spectrum of a kind chosen by the mode's chances; the kind is stored
// through kindOut when it is given.
Spectrum randomSpectrum(juce::Random& random, SpectrumMode mode, int* kindOut = nullptr);

// A fundamental with a faint second and sometimes third harmonic.
Spectrum nearSineSpectrum(juce::Random& random, SpectrumMode mode);

// Bell-shaped peaks over the fundamental, one per band; a peak count below
// 1 is drawn (1..2 for a modulator, 1..3 for the carrier), larger counts are
// limited to those.
Spectrum formantSpectrum(juce::Random& random, SpectrumMode mode, int peaks);

// A power law with a few bands cut out (and, for a modulator, its top).
Spectrum notchedSpectrum(juce::Random& random, SpectrumMode mode);

// Makes any spectrum playable: amplitudes finite and in 0..1, a fundamental
// of at least 0.1; a modulator keeps at most eight overtones and its upper
// sixteen harmonics taper off.
void finishSpectrum(Spectrum& amplitudes, SpectrumMode mode);

} // namespace tq
