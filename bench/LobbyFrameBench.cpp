// One frame of the demo lobby while a finger drags its pages: 3 pages of 12 nine-slice table
// buttons with labels and the page dots, beside the same pages made of plain sprites and the
// same labels. Engine work per frame without GL (touch dispatch, actions, scheduler, the
// visit with its transforms and the renderer's batching, the pool drain) and the draw calls
// the renderer would issue.
#include <benchmark/benchmark.h>

#include "bench/LobbySceneFixture.h"
#include "engine/render/Renderer.h"

namespace {

void runLobbyFrames(benchmark::State& state, lobbybench::LobbyScene::Kind kind) {
    engine::Renderer::getInstance()->setGlEnabled(false);
    lobbybench::LobbyScene scene(kind);
    for (int i = 0; i < 3; ++i) scene.frame();
    for (auto _ : state) scene.frame();
    const engine::Renderer::Stats& stats = engine::Renderer::getInstance()->getLastFrameStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["vertices"] = stats.vertices;
    state.counters["pages_x"] = scene.pagesX();
}

void BM_LobbyFrameWhileDraggingNineSlice(benchmark::State& state) {
    runLobbyFrames(state, lobbybench::LobbyScene::Kind::NineSlice);
}
BENCHMARK(BM_LobbyFrameWhileDraggingNineSlice)->Unit(benchmark::kMicrosecond);

void BM_LobbyFrameWhileDraggingPlainSprites(benchmark::State& state) {
    runLobbyFrames(state, lobbybench::LobbyScene::Kind::Plain);
}
BENCHMARK(BM_LobbyFrameWhileDraggingPlainSprites)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
