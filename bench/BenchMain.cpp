#include <benchmark/benchmark.h>

#include "support/TempDataRoot.h"

#include <juce_events/juce_events.h>

// The benchmarks' own main: JUCE's GUI runtime lives for the whole run (the
// editor needs its message manager, fonts and desktop), and whatever a
// processor or an editor writes (log, theme file) goes into a temporary data
// root that is removed afterwards, never into the user's home.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const tq::test::ScopedTempDataRoot dataRoot;
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
