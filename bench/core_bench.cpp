// One engine frame over a scene of 1,000 objects with a trivial component each, and the heap
// allocations such a frame makes once the scene runs (the target is none).
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "platform/core/engine.h"

namespace {

class Counter : public fc::Component {
 public:
  int frames = 0;
  void onFrame() override { ++frames; }
};

void BM_FrameOfThousandObjects(benchmark::State& state) {
  fc::Engine engine;
  engine.setBuildList({{"bench", [](fc::Scene& s, std::string*) {
                          for (int i = 0; i < 1000; ++i) s.createRoot(std::string("O").append(std::to_string(i)))->addComponent<Counter>();
                          return true;
                        }}});
  engine.loadScene(0);
  engine.flushSceneLoads();
  for (int i = 0; i < 10; ++i) engine.step(1 / 60.f);  // starts done, buffers warm
  const long before = fc::bench::allocationTotals().count;
  long frames = 0;
  for (auto _ : state) {
    engine.step(1 / 60.f);
    ++frames;
  }
  state.counters["allocations_per_frame"] = static_cast<double>(fc::bench::allocationTotals().count - before) / frames;
  state.counters["us_per_object"] =
      benchmark::Counter(static_cast<double>(frames) * 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfThousandObjects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
