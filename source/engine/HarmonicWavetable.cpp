#include "engine/HarmonicWavetable.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace tq
{

namespace
{
// One cycle of a sine at the table's resolution: harmonic h at point i is
// point (h * i) mod tableSize of it, so a rebuild sums table reads instead of
// calling sin 130 000 times (a state or preset load rebuilds three tables).
const std::vector<double>& sineCycle()
{
    static const std::vector<double> cycle = []
    {
        std::vector<double> points((size_t)HarmonicWavetable::tableSize);
        for (int i = 0; i < HarmonicWavetable::tableSize; ++i)
            points[(size_t)i] =
                std::sin(juce::MathConstants<double>::twoPi * i / (double)HarmonicWavetable::tableSize);
        return points;
    }();
    return cycle;
}
} // namespace

HarmonicWavetable::HarmonicWavetable()
{
    amplitudes[0].store(1.0f);
    rebuild();
}

void HarmonicWavetable::rebuild()
{
    dirty.store(0);

    // Amplitudes at or below the threshold are silent. A value that is not a
    // finite number (only possible from a damaged stored spectrum) counts as
    // silent too rather than turning the whole table into NaN.
    std::array<double, numHarmonics> gains{};
    for (int h = 0; h < numHarmonics; ++h)
    {
        const float a = amplitudes[(size_t)h].load();
        gains[(size_t)h] = std::isfinite(a) && a > 1e-4f ? (double)a : 0.0;
    }

    // Summed and normalised in double: the loudest point comes out at exactly
    // 1, and even extreme amplitudes cannot overflow a float.
    static_assert((tableSize & (tableSize - 1)) == 0, "the harmonic index wraps with a mask");
    const auto& sine = sineCycle();
    std::vector<double> sums((size_t)tableSize, 0.0);
    double peak = 0.0;
    for (int i = 0; i < tableSize; ++i)
    {
        double sum = 0.0;
        for (int h = 1; h <= numHarmonics; ++h)
            if (gains[(size_t)h - 1] != 0.0)
                sum += sine[(size_t)((h * i) & (tableSize - 1))] * gains[(size_t)h - 1];
        sums[(size_t)i] = sum;
        peak = std::max(peak, std::abs(sum));
    }

    const double scale = peak > 1e-4 ? 1.0 / peak : 1.0;
    tables.publish(
        [&](float* table)
        {
            for (int i = 0; i < tableSize; ++i)
                table[i] = (float)(sums[(size_t)i] * scale);
            table[tableSize] = table[0];
        });
}

} // namespace tq
