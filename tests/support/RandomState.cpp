#include "support/RandomState.h"
#include "support/ProcessorTestAccess.h"

#include <cmath>

namespace tq::test
{

void randomiseState(TarquellProcessor& p, juce::Random& random)
{
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost(random.nextFloat());

    // Tables travel with 3 (steps) and 4 (amplitudes) decimals; values on that
    // grid must come back exactly.
    auto onGrid = [](float value, float scale) { return std::round(value * scale) / scale; };
    for (auto& step : p.shaperTable)
        step.store(onGrid(random.nextFloat(), 1000.0f));
    for (auto* table : { &p.mod1Harmonics, &p.mod2Harmonics, &p.carHarmonics })
        for (auto& amplitude : table->amplitudes)
            amplitude.store(onGrid(random.nextFloat() * 16.0f, 10000.0f));
    // The hidden parameters mirror the tables, as after any edit.
    TarquellProcessorTestAccess::pushTablesToParameters(p);

    // Curve texts carry tensions within +-0.99, as the editor draws them.
    for (auto& lfo : p.lfos)
    {
        std::vector<tq::CurvePoint> points;
        const int count = 2 + random.nextInt(8);
        for (int i = 0; i < count; ++i)
            points.push_back({ i == 0 ? 0.0f : random.nextFloat(), random.nextFloat(),
                               random.nextFloat() * 1.98f - 0.99f, random.nextInt(2) });
        lfo.setCurvePoints(points);
    }

    p.isUserPreset = true;
    p.userPresetName = "My Bass";
    p.setDisplayName("Random");
}

} // namespace tq::test
