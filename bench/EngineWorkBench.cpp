// The engine's own share of a frame, without GL: hand-offs, actions, scheduler, the visit of
// the scene graph with its transforms and the renderer's batching, and the pool drain.
#include <benchmark/benchmark.h>

#include "bench/EngineSceneFixture.h"
#include "engine/render/Renderer.h"

namespace {

void BM_EngineWorkPerFrameWithoutGl(benchmark::State& state) {
    engine::Renderer::getInstance()->setGlEnabled(false);
    enginebench::BusyScene::install();
    engine::Director* director = engine::Director::getInstance();
    for (auto _ : state) {
        director->mainLoop(1.0f / 60.0f);
    }
    state.counters["vertices"] = engine::Renderer::getInstance()->getLastFrameStats().vertices;
    director->replaceScene(engine::Scene::create());
    director->mainLoop(0);
}
BENCHMARK(BM_EngineWorkPerFrameWithoutGl)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
