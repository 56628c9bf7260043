// Frames per second of a busy screen drawn in the headless GL context (llvmpipe on these
// machines): the whole frame, engine work and drawing, finished on the GPU side each time.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include "bench/EngineSceneFixture.h"
#include "engine/render/GLContext.h"
#include "engine/render/Renderer.h"

namespace {

void BM_HeadlessFrameOf500SpritesAnd50Labels(benchmark::State& state) {
    engine::GLContext::Options options;
    options.width = static_cast<int>(enginebench::BusyScene::kWidth);
    options.height = static_cast<int>(enginebench::BusyScene::kHeight);
    auto context = engine::GLContext::create(options);
    if (!context || !context->makeCurrent()) {
        state.SkipWithError("no headless EGL context");
        return;
    }
    enginebench::BusyScene::install();
    engine::Director* director = engine::Director::getInstance();
    for (int i = 0; i < 3; ++i) director->mainLoop(1.0f / 60.0f);  // uploads out of the way
    for (auto _ : state) {
        director->mainLoop(1.0f / 60.0f);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = engine::Renderer::getInstance()->getLastFrameStats().drawCalls;
    director->replaceScene(engine::Scene::create());
    director->mainLoop(0);
}
BENCHMARK(BM_HeadlessFrameOf500SpritesAnd50Labels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
