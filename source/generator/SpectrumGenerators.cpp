/*
 * Produces random harmonic spectra in two stages: a build function shapes raw amplitudes for one
 * kind, then finishSpectrum brings them within playable limits. randomSpectrum chooses the kind by
 * weighted chance, while the other public functions fix it. The mode runs through both stages,
 * giving modulators fewer and mostly lower harmonics than the carrier. Builders start from an
 * all-zero array and fill in only what sounds; exact zeros matter, since finishSpectrum counts
 * overtones by testing for values above zero.
 */
#include "generator/SpectrumGenerators.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tq
{

namespace
{
constexpr int numHarmonics = HarmonicWavetable::numHarmonics;
constexpr int maxModulatorOvertones = 8;
constexpr float smallestFundamental = 0.1f;
// Bell tails below this level stay exactly zero, so they do not use up a modulator's limited
// overtones.
constexpr float faintestFormant = 0.02f;
constexpr int sparsePickTries = 400;

struct KindChance
{
    int kind;
    float chance;
};

// The first number is a SpectrumKind value. Each table's chances must add up to 1: a shortfall
// goes to the fallback kind and an excess cuts off the last rows.
constexpr KindChance modulatorChances[] = { { 0, 0.30f }, { 6, 0.18f }, { 2, 0.14f }, { 1, 0.12f },
                                            { 3, 0.12f }, { 4, 0.09f }, { 5, 0.05f } };
constexpr KindChance carrierChances[] = { { 0, 0.26f }, { 3, 0.20f }, { 1, 0.16f }, { 5, 0.12f },
                                          { 6, 0.10f }, { 2, 0.09f }, { 4, 0.07f } };
// The kind in the last row of each table, returned when rounding leaves a tiny rest after all
// subtractions.
constexpr int modulatorFallbackKind = 5;
constexpr int carrierFallbackKind = 4;

bool isModulator(SpectrumMode mode)
{
    return mode == SpectrumMode::modulator;
}

int pickKind(juce::Random& random, SpectrumMode mode)
{
    float remaining = random.nextFloat();
    if (isModulator(mode))
    {
        for (const auto& entry : modulatorChances)
            if ((remaining -= entry.chance) < 0.0f)
                return entry.kind;
        return modulatorFallbackKind;
    }
    for (const auto& entry : carrierChances)
        if ((remaining -= entry.chance) < 0.0f)
            return entry.kind;
    return carrierFallbackKind;
}

// Takes the harmonic number counted from 1, not the array index; 0 would give infinity. Harmonic 1
// is 1 for every exponent, and harmonic 4 with exponent 1.5 gives 0.125.
float powerLaw(int harmonic, double exponent)
{
    return (float)std::pow((double)harmonic, -exponent);
}

Spectrum buildNearSine(juce::Random& random, SpectrumMode mode)
{
    Spectrum s{};
    s[0] = 1.0f;
    if (isModulator(mode))
    {
        s[1] = 0.08f + 0.17f * random.nextFloat();
        if (random.nextFloat() < 0.2f)
            s[2] = 0.04f + 0.08f * random.nextFloat();
    }
    else
    {
        s[1] = 0.15f + 0.2f * random.nextFloat();
        if (random.nextFloat() < 0.4f)
            s[2] = 0.05f + 0.15f * random.nextFloat();
    }
    return s;
}

Spectrum buildPowerLaw(juce::Random& random, SpectrumMode mode)
{
    Spectrum s{};
    const double u = random.nextFloat();
    // A larger exponent is darker. Modulators get 1.5 to 2.5 over 8 harmonics, the carrier 0.5 to
    // 2.5 over all of them.
    const double exponent = isModulator(mode) ? u + 1.5 : 2.0 * u + 0.5;
    const int highest = isModulator(mode) ? 8 : numHarmonics;
    for (int h = 1; h <= highest; ++h)
        s[(size_t)h - 1] = powerLaw(h, exponent);
    return s;
}

Spectrum buildOddHarmonics(juce::Random& random, SpectrumMode mode)
{
    Spectrum s{};
    const double exponent = 1.5 * random.nextFloat() + 0.7;
    const int highest = isModulator(mode) ? 7 : 31;
    // Odd harmonics sit at even indices, so the even harmonics keep their initial zero.
    for (int h = 1; h <= highest; h += 2)
        s[(size_t)h - 1] = powerLaw(h, exponent);
    return s;
}

// Splits the indices from 3 up to span into one band per peak and puts a bell in each. With three
// carrier peaks the bands are 3..11, 12..20 and 21..30, so two peaks cannot land on the same spot.
Spectrum buildFormant(juce::Random& random, SpectrumMode mode, int peaks)
{
    const bool modulator = isModulator(mode);
    Spectrum s{};
    s[0] = 1.0f;

    if (peaks < 1)
        peaks = random.nextInt(modulator ? 2 : 3) + 1;
    peaks = juce::jlimit(1, modulator ? 2 : 3, peaks);
    const int span = modulator ? 14 : 30;

    for (int i = 0; i < peaks; ++i)
    {
        const int lo = i * (span - 2) / peaks + 3;
        const int hi = i == peaks - 1 ? span : (i + 1) * (span - 2) / peaks + 2;
        const double width = modulator ? 0.6 + 0.4 * random.nextFloat() : 0.7 + 0.8 * random.nextFloat();
        const int half = (hi - lo - 1) / 2;
        // About two widths to each side, capped by half the band so that the bell fits, and at
        // least 1.
        const int radius = std::min(std::max(1, half), std::max(1, (int)std::ceil(2.0 * width)));

        // Keeps the whole bell inside its band: in 3..11 with radius 3 the centre is 6 or 7. The
        // test also guarantees nextInt a positive bound. In a narrow band the centre is fixed
        // without a draw, as for a modulator with two peaks, whose centres are 5 and 11.
        const int centre = hi - radius - 1 > lo + radius ? lo + radius + random.nextInt(hi - 2 * radius - lo)
                                                         : std::min(lo + radius, (hi + lo) / 2);
        const double height = modulator ? 0.25 + 0.35 * random.nextFloat() : 0.4 + 0.5 * random.nextFloat();

        for (int j = -radius; j <= radius; ++j)
        {
            const int index = centre + j;
            // Index 0 is the fundamental, which stays at 1.
            if (index < 1 || index >= numHarmonics)
                continue;
            // A Gaussian around the centre: with width 1 and height 0.5 the neighbours get about
            // 0.30 and the next ones 0.07.
            const float v = (float)(std::exp(-(double)(j * j) / (2.0 * width * width)) * height);
            if (v >= faintestFormant)
                s[(size_t)index] = std::max(s[(size_t)index], v);
        }
    }
    return s;
}

Spectrum buildSpacedPartials(juce::Random& random, SpectrumMode mode)
{
    Spectrum s{};
    // Every third or fourth index from 0, giving harmonics 1, 4, 7 and so on, or 1, 5, 9.
    const int step = random.nextInt(2) + 3;
    const double exponent = 0.7 * random.nextFloat() + 0.3;
    const int highest = isModulator(mode) ? 14 : 31;
    for (int i = 0; i <= highest; i += step)
        s[(size_t)i] = powerLaw(i + 1, exponent);
    return s;
}

Spectrum buildNotched(juce::Random& random, SpectrumMode mode)
{
    Spectrum s{};
    const double u = random.nextFloat();
    const double exponent = isModulator(mode) ? 0.8 * u + 1.0 : 0.8 * u + 0.6;
    for (int h = 1; h <= numHarmonics; ++h)
        s[(size_t)h - 1] = powerLaw(h, exponent);

    // Silences a modulator from index 10..16 upwards. The notches below may then fall into this
    // silent part and change nothing.
    if (isModulator(mode))
        std::fill(s.begin() + (random.nextInt(7) + 10), s.end(), 0.0f);

    const int notches = random.nextInt(3) + 1;
    for (int n = 0; n < notches; ++n)
    {
        // Starting at index 2 or later spares the first two harmonics. A notch is 3 to 8 harmonics
        // wide, end included, and notches may overlap.
        const int start = random.nextInt(25) + 2;
        const int end = std::min(start + random.nextInt(6) + 2, numHarmonics - 1);
        std::fill(s.begin() + start, s.begin() + end + 1, 0.0f);
    }
    return s;
}

Spectrum buildSparsePartials(juce::Random& random, SpectrumMode mode)
{
    Spectrum s{};
    s[0] = 1.0f;
    const int count = isModulator(mode) ? random.nextInt(3) + 2 : random.nextInt(5) + 3;
    const int highest = isModulator(mode) ? 15 : 31;

    // Partials at least two harmonics apart sound like separate tones rather
    // than a beating pair.
    std::vector<int> picked;
    const auto spaced = [&picked](int candidate)
    {
        return std::all_of(picked.begin(), picked.end(),
                           [candidate](int p) { return std::abs(candidate - p) >= 2; });
    };
    // The try limit guarantees an end even if unlucky picks block the remaining places. Candidates
    // start at index 2, which also keeps them two away from the fundamental.
    for (int tries = 0; tries < sparsePickTries && (int)picked.size() < count; ++tries)
    {
        const int candidate = random.nextInt(highest - 1) + 2;
        if (spaced(candidate))
            picked.push_back(candidate);
    }
    // Fills up the count if the tries ran out. Only duplicates are avoided here, not close
    // neighbours.
    for (int index = 2; index <= highest && (int)picked.size() < count; ++index)
        if (std::find(picked.begin(), picked.end(), index) == picked.end())
            picked.push_back(index);

    for (int index : picked)
        s[(size_t)index] = 0.15f + 0.7f * random.nextFloat();
    return s;
}

// Takes its own copy, so a builder's result can be passed straight in and returned finished.
Spectrum finished(Spectrum s, SpectrumMode mode)
{
    finishSpectrum(s, mode);
    return s;
}
} // namespace

Spectrum randomSpectrum(juce::Random& random, SpectrumMode mode, int* kindOut)
{
    const int kind = pickKind(random, mode);
    // Stored before building, so the caller learns the drawn kind even though the spectrum itself
    // does not record it.
    if (kindOut != nullptr)
        *kindOut = kind;

    switch (kind)
    {
        case nearSineKind:
            return finished(buildNearSine(random, mode), mode);
        case powerLawKind:
            return finished(buildPowerLaw(random, mode), mode);
        case oddHarmonicsKind:
            return finished(buildOddHarmonics(random, mode), mode);
        case formantPeaksKind:
            return finished(buildFormant(random, mode, 0), mode);
        case spacedPartialsKind:
            return finished(buildSpacedPartials(random, mode), mode);
        case notchedPowerLawKind:
            return finished(buildNotched(random, mode), mode);
        default:
            return finished(buildSparsePartials(random, mode), mode);
    }
}

Spectrum nearSineSpectrum(juce::Random& random, SpectrumMode mode)
{
    return finished(buildNearSine(random, mode), mode);
}

Spectrum formantSpectrum(juce::Random& random, SpectrumMode mode, int peaks)
{
    return finished(buildFormant(random, mode, peaks), mode);
}

Spectrum notchedSpectrum(juce::Random& random, SpectrumMode mode)
{
    return finished(buildNotched(random, mode), mode);
}

// The order matters: values are made finite before anything compares them, and surplus overtones
// are dropped before the taper, so the choice rests on untapered levels. A second call on a
// modulator spectrum would taper it again.
void finishSpectrum(Spectrum& amplitudes, SpectrumMode mode)
{
    // Infinity becomes 0 as well, not 1.
    for (auto& a : amplitudes)
        a = std::isfinite(a) ? juce::jlimit(0.0f, 1.0f, a) : 0.0f;
    amplitudes[0] = std::max(amplitudes[0], smallestFundamental);

    if (!isModulator(mode))
        return;

    // A modulator with many overtones turns the carrier into noise.
    int overtones =
        (int)std::count_if(amplitudes.begin() + 1, amplitudes.end(), [](float a) { return a > 0.0f; });
    // Removes the quietest overtone each round, and the lowest one among equals. The count is
    // above zero here, so an index is always found; the fundamental is never a candidate.
    for (; overtones > maxModulatorOvertones; --overtones)
    {
        int smallest = -1;
        for (int i = 1; i < numHarmonics; ++i)
            if (amplitudes[(size_t)i] > 0.0f &&
                (smallest < 0 || amplitudes[(size_t)i] < amplitudes[(size_t)smallest]))
                smallest = i;
        amplitudes[(size_t)smallest] = 0.0f;
    }

    // Index 16 is scaled by about 0.70 and index 31 by about 0.004.
    for (int k = 0; k < numHarmonics / 2; ++k)
        amplitudes[(size_t)(numHarmonics / 2 + k)] *= (float)std::exp(-0.35 * (k + 1));
}

} // namespace tq
