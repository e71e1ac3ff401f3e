/*
 * Turns uniform draws from a juce::Random into the shaped values a patch needs: ranges, weighted
 * choices, detunes and a linked cutoff and resonance. The functions keep no state besides the
 * source passed in, so results depend only on its position and the arguments. Some use a different
 * number of draws depending on the outcome, which shifts everything drawn afterwards.
 */
#include "generator/ValueDistributions.h"

#include <algorithm>
#include <cmath>

namespace tq
{

namespace
{
// Below this a log-uniform bound would make log() meaningless.
constexpr double smallestLogBound = 0.000001;
// Keeps the divisions by the shapes finite.
constexpr double smallestKumaraswamyShape = 0.001;

// Detune kinds: a small detune, then the intervals an octave and a fifth up,
// a whole tone, a major and a minor third.
constexpr float detuneWeights[] = { 40.0f, 18.0f, 14.0f, 12.0f, 8.0f, 8.0f };
// Indexed in step with detuneWeights; slot 0 is never read, because kind 0 draws its own amount.
constexpr float intervalCents[] = { 0.0f, 1000.0f, 700.0f, 200.0f, 400.0f, 300.0f };
// The share of operators that stay in tune.
constexpr float inTuneChance = 0.75f;

// The cutoff and resonance draws are tied as if by a correlation of -0.85.
constexpr double cutoffCorrelation = 0.85;
} // namespace

// Mixing first keeps neighbouring seeds such as 1 and 2 from starting closely related sequences.
// The arithmetic is unsigned because it relies on wrapping.
juce::Random seededRandom(juce::int64 seed)
{
    // The splitmix64 finaliser: every input bit reaches every output bit.
    auto z = (juce::uint64)seed + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return juce::Random((juce::int64)(z ^ (z >> 31)));
}

float roundHalfAway(double v)
{
    return (float)std::round(v);
}

float onCurveGrid(double v)
{
    return (float)(std::round(1000.0 * v) / 1000.0);
}

float randUniform(juce::Random& random, float a, float b)
{
    // An empty or reversed range, or a NaN bound, returns a without using a draw.
    if (!(b > a))
        return a;
    return a + random.nextFloat() * (b - a);
}

float randLogUniform(juce::Random& random, float a, float b)
{
    const double lo = std::max((double)a, smallestLogBound);
    const double hi = std::max((double)b, lo);
    const double u = random.nextFloat();
    const double value = std::exp(std::log(lo) + u * (std::log(hi) - std::log(lo)));
    // exp and log can round slightly past a bound, so the result is limited again. A b below a
    // yields a.
    return juce::jlimit((float)lo, (float)hi, (float)value);
}

float randKumaraswamy(juce::Random& random, float a, float b)
{
    const double shapeA = std::max((double)a, smallestKumaraswamyShape);
    const double shapeB = std::max((double)b, smallestKumaraswamyShape);
    const double u = random.nextFloat();
    // The inverse of the Kumaraswamy distribution function. Shapes 1 and 1 return u itself; shapes
    // 2 and 1 turn 0.25 into 0.5.
    const double value = std::pow(1.0 - std::pow(1.0 - u, 1.0 / shapeB), 1.0 / shapeA);
    return (float)juce::jlimit(0.0, 1.0, value);
}

float randNearCentre(juce::Random& random)
{
    if (random.nextFloat() < 0.8f)
        return 0.5f;
    return juce::jlimit(0.35f, 0.65f, 0.5f + 0.15f * (2.0f * random.nextFloat() - 1.0f));
}

float randSign(juce::Random& random)
{
    return random.nextBool() ? 1.0f : -1.0f;
}

int randWeightedIndex(juce::Random& random, const float* weights, int count)
{
    // Drawn before the checks, so even an empty table uses one draw.
    const float u = random.nextFloat();
    if (weights == nullptr || count <= 0)
        return 0;

    const auto usable = [](float w) { return std::isfinite(w) && w > 0.0f; };

    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        if (usable(weights[i]))
            sum += weights[i];
    if (sum <= 0.0)
        return 0;

    // With weights 5, 30, 35, 20, 5, 5 and u = 0.5, the rest goes 50, 45, 15, -20, which picks the
    // third. Weights need not add up to any particular total.
    double remaining = u * sum;
    int lastUsable = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!usable(weights[i]))
            continue;
        lastUsable = i;
        remaining -= weights[i];
        if (remaining < 0.0)
            return i;
    }
    return lastUsable; // rounding left a sliver past the last weight
}

float randDetuneCents(juce::Random& random)
{
    if (random.nextFloat() < inTuneChance)
        return 0.0f;

    const int kind = randWeightedIndex(random, detuneWeights, (int)std::size(detuneWeights));
    // Kind 0 is a whole number of cents from 8 to 104.
    const float cents = kind == 0 ? roundHalfAway(randUniform(random, 8.0f, 104.0f)) : intervalCents[kind];
    return random.nextBool() ? cents : -cents;
}

// Always takes four draws, whichever band is chosen. Position moves the cutoff evenly in pitch:
// halfway gives about 61 in the low band and 2324 in the high one.
std::pair<float, float> randCutoff(juce::Random& random)
{
    const bool low = random.nextFloat() < 0.33f;
    const double position = random.nextFloat();
    const double noise = random.nextFloat();

    const double c = cutoffCorrelation / std::sqrt(1.0 - cutoffCorrelation * cutoffCorrelation);
    const double w = c / (c + 1.0);
    // The weight w is about 0.62, so resonance mostly follows the inverted position: the higher
    // the cutoff within its band, the lower the resonance tends to be, with noise loosening the
    // tie.
    const double e = juce::jlimit(0.0, 1.0, (1.0 - w) * noise + w * (1.0 - position));

    const double lo = low ? 25.0 : 300.0;
    const double hi = low ? 150.0 : 18000.0;
    const float cutoff = (float)juce::jlimit(lo, hi, lo * std::pow(hi / lo, position));

    const float u4 = random.nextFloat();
    float resonance = 0.0f;
    if (low)
        resonance = u4 < 0.06f ? 0.0f : (float)(0.55 + 0.35 * e);
    else
        resonance = u4 < 0.46f ? 0.0f : (float)(0.4 + 0.45 * e);
    return { cutoff, resonance };
}

} // namespace tq
