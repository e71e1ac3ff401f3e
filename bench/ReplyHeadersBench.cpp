#include <benchmark/benchmark.h>

#include "services/FakePresetService.h"
#include "services/HttpRequest.h"

// One GET through the service client against the local fake preset service,
// whose reply carries the given number of distinct headers besides its own
// few (0: a plain reply). The time is the request's wall time; "CPU" is the
// calling thread's own work, which is where the client reads the header
// lines. Both should grow in proportion to the reply's size.
namespace
{
using namespace tq::test;

void BM_ReplyHeaders(benchmark::State& state)
{
    FakePresetService service;
    if (!service.isRunning())
    {
        state.SkipWithError("the fake preset service did not start");
        return;
    }
    const auto headers = (int)state.range(0);
    const auto action = jsonObject({ { "status", 200 }, { "body", "{}" }, { "headers", headers } });

    tq::HttpRequest request;
    request.url = service.baseUrl() + "/headers";
    for (auto _ : state)
    {
        state.PauseTiming();
        service.script("GET /headers", juce::Array<juce::var>{ action });
        state.ResumeTiming();

        const auto result = request.perform();
        if (result.response.statusCode != 200 || result.responseHeaders.size() < headers)
        {
            state.SkipWithError("the reply did not arrive whole");
            return;
        }
    }
    state.counters["headers"] = headers;
}
} // namespace

BENCHMARK(BM_ReplyHeaders)->Arg(0)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
