// Micro-benchmarks of the locator arithmetic. Run on demand:
//   build/bench/geo_bench
#include <benchmark/benchmark.h>

#include "geo/geo.hpp"

namespace {

const char *const locators[] = {"IO91WM", "JO40HC", "AA00AA", "RR99XX",
                                "JJ00AA", "PM95VQ", "FN31PR", "QF56OD"};
constexpr int locator_count = sizeof locators / sizeof locators[0];

void BM_decode_locator(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        double longitude, latitude;
        benchmark::DoNotOptimize(
            geo::decode_locator(locators[i], longitude, latitude));
        benchmark::DoNotOptimize(longitude);
        benchmark::DoNotOptimize(latitude);
        i = (i + 1) % locator_count;
    }
}
BENCHMARK(BM_decode_locator);

void BM_angle_text(benchmark::State &state)
{
    const double values[] = {51.520833333333336, 0.125, 287.7387138, 449.9674048};
    int i = 0;
    for (auto _ : state) {
        char out[geo::angle_text_size];
        benchmark::DoNotOptimize(geo::angle_text(out, values[i]));
        benchmark::ClobberMemory();
        i = (i + 1) % 4;
    }
}
BENCHMARK(BM_angle_text);

void BM_great_circle(benchmark::State &state)
{
    double lon[locator_count], lat[locator_count];
    for (int i = 0; i < locator_count; ++i)
        geo::decode_locator(locators[i], lon[i], lat[i]);
    int i = 0;
    for (auto _ : state) {
        const int j = (i + 3) % locator_count;
        double distance, ab, ba;
        geo::great_circle(geo::site(lon[i], lat[i]), geo::site(lon[j], lat[j]), distance, ab,
                          ba);
        benchmark::DoNotOptimize(distance);
        benchmark::DoNotOptimize(ab);
        benchmark::DoNotOptimize(ba);
        i = (i + 1) % locator_count;
    }
}
BENCHMARK(BM_great_circle);

// Every subsquare of the globe, 18,662,400 of them, in order of their
// nearest points from London: what listing them all costs, without their
// output. Reports cells a second.
void BM_nearby_globe(benchmark::State &state)
{
    long cells = 0;
    geo::Nearby walk;
    for (auto _ : state) {
        geo::start_nearby(walk, 51.52, -0.13, 6, 3.141592653589793);
        geo::NearbyCell cell;
        double sum = 0;
        while (geo::next_nearby(walk, cell)) {
            sum += cell.angle;
            ++cells;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["cells"] = benchmark::Counter(static_cast<double>(cells),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_nearby_globe)->Unit(benchmark::kMillisecond);

// A few hundred subsquares round a position, as a listing within some
// tens of kilometres makes: the cost of starting a walk as well.
void BM_nearby_local(benchmark::State &state)
{
    long cells = 0;
    geo::Nearby walk;
    for (auto _ : state) {
        geo::start_nearby(walk, 51.52, -0.13, 6, 0.008);
        geo::NearbyCell cell;
        while (geo::next_nearby(walk, cell))
            ++cells;
        benchmark::DoNotOptimize(cell);
    }
    state.counters["cells"] = benchmark::Counter(static_cast<double>(cells),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_nearby_local)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
