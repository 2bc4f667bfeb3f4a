// Tween stepping cost: 10,000 running tweens advanced per frame, and heap allocations per
// frame once they run (counted at the C level, see alloc_counter.h; the target is 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/tween/tween_system.h"

namespace fc {
namespace {

constexpr int kTweens = 10000;

// Selects what the tweens write to: scene objects through several setters, one world-space axis,
// or plain floats through a callback.
enum class Mix { Transforms, WorldAxis, Values };

// Creates all tweens before the timed loop, so set-up costs neither time nor counted allocations.
void stepTweens(benchmark::State& state, Mix mix) {
  Engine engine;
  TweenSystem& tw = tweens();
  std::vector<float> values(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    SceneObject* o = engine.createObject("T");
    // Durations run from 0.5 to 2.0 s in steps of 0.25 (i = 9 gives 9 % 7 = 2, so 1.0 s), which
    // spreads the turning points over different frames.
    const float d = 0.5f + static_cast<float>(i % 7) * 0.25f;
    Tween t;
    switch (mix) {
      case Mix::Transforms:
        switch (i % 4) {
          case 0: t = tw.moveLocal(o, {1, 2, 3}, d); break;
          case 1: t = tw.scale(o, 2, d).ease(Ease::OutBack); break;
          case 2: t = tw.rotateLocal(o, quatFromEulerDegrees({0, 90, 0}), d).ease(Ease::InOutSine); break;
          default: t = tw.moveLocalY(o, 4, d).ease(Ease::OutBounce); break;
        }
        break;
      case Mix::WorldAxis: t = tw.moveX(o, 5, d).ease(Ease::OutElastic); break;
      case Mix::Values: t = tw.tweenFloat(0, 1, d, [&values, i](float v) { values[static_cast<size_t>(i)] = v; }); break;
    }
    // The tweens must outlast the timed loop, whose length the benchmark library picks; otherwise
    // later frames would step fewer of them.
    t.loops(-1, LoopMode::Yoyo).onComplete([] {});
  }
  // Ten steps cover about 0.17 s, less than the shortest duration, so start-up allocations are
  // over before the count is read.
  for (int i = 0; i < 10; ++i) engine.step(1 / 60.f);  // every tween has started

  const long long before = fc::bench::allocationTotals().count;
  for (auto _ : state) engine.step(1 / 60.f);
  const long long allocations = fc::bench::allocationTotals().count - before;

  state.counters["tweens"] = tw.runningCount();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  // Inverting the rate gives seconds per tween: a 500 µs frame over 10,000 tweens yields 5e-8, or
  // 50 ns.
  state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(kTweens),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(values.data());
}

void BM_Step10kTransformTweens(benchmark::State& s) { stepTweens(s, Mix::Transforms); }
void BM_Step10kWorldAxisTweens(benchmark::State& s) { stepTweens(s, Mix::WorldAxis); }
void BM_Step10kValueTweens(benchmark::State& s) { stepTweens(s, Mix::Values); }

BENCHMARK(BM_Step10kTransformTweens)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step10kWorldAxisTweens)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step10kValueTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fc

BENCHMARK_MAIN();
