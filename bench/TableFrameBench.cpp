// One frame of the demo's table screen at a full 9-seat table mid-hand, as the scripts draw it
// (avatars, cards, chips, labels, panels, the turn's controls and clock), with the table's
// motions going: every kMotionEveryFrames frames a new hand is dealt or a hand's river comes
// with its bets sliding into the pot, and the frame that takes that state counts too. Measured:
// the engine's work per frame without GL (hand-offs, actions, scheduler, the visit with its
// transforms and the renderer's batching, the pool drain), and the draw calls of a frame drawn
// in the headless GL context.
// The figures end with the screen's targets: at most 40 draw calls, engine work under 1 ms.
// The machine is shared, so compare medians: --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/TableSceneFixture.h"
#include "engine/render/GLContext.h"
#include "engine/render/Renderer.h"

namespace {

constexpr unsigned int kMaxDrawCalls = 40;
constexpr double kMaxEngineWorkMs = 1.0;
// Shorter than a deal takes, so the cards and chips are always on their way somewhere.
constexpr int kMotionEveryFrames = 30;

// The scripts run once per process: the scene is made on first use and kept for every run.
std::unique_ptr<tablebench::TableScene> madeScene;

tablebench::TableScene& tableScene() {
    if (!madeScene) madeScene = std::make_unique<tablebench::TableScene>();
    return *madeScene;
}

struct Figures {
    double engineWorkMedianMs = -1;
    unsigned int drawCallsWithoutGl = 0;
    unsigned int drawCallsWithGl = 0;
    bool drewWithGl = false;
};
Figures figures;

double medianOf(std::vector<double>& values) {
    if (values.empty()) return -1;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void BM_TableFrameEngineWorkWithoutGl(benchmark::State& state) {
    engine::Renderer::getInstance()->setGlEnabled(false);
    tablebench::TableScene& scene = tableScene();
    if (!scene.settled()) {
        state.SkipWithError("the table's images were still loading");
        return;
    }
    for (int i = 0; i < 3; ++i) scene.frame();
    std::vector<double> frameMs;
    long frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (frames++ % kMotionEveryFrames == 0) scene.nextMotion();
        scene.frame();
        frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const engine::Renderer::Stats& stats = engine::Renderer::getInstance()->getLastFrameStats();
    figures.engineWorkMedianMs = medianOf(frameMs);
    figures.drawCallsWithoutGl = stats.drawCalls;
    state.counters["median_us"] = figures.engineWorkMedianMs * 1000;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["vertices"] = stats.vertices;
    state.counters["settle_frames"] = scene.settleFrames();
    state.counters["nodes"] = tablebench::TableScene::visibleNodes();
    state.counters["motion_states"] = scene.motionMessages();
}
BENCHMARK(BM_TableFrameEngineWorkWithoutGl)->Unit(benchmark::kMicrosecond);

void BM_TableFrameHeadlessGl(benchmark::State& state) {
    tablebench::TableScene& scene = tableScene();
    if (!scene.settled()) {
        state.SkipWithError("the table's images were still loading");
        return;
    }
    engine::GLContext::Options options;
    options.width = static_cast<int>(tablebench::TableScene::kWidth);
    options.height = static_cast<int>(tablebench::TableScene::kHeight);
    auto context = engine::GLContext::create(options);
    if (!context || !context->makeCurrent()) {
        state.SkipWithError("no headless EGL context");
        return;
    }
    for (int i = 0; i < 3; ++i) scene.frame();  // uploads out of the way
    long frames = 0;
    unsigned int mostDrawCalls = 0;
    for (auto _ : state) {
        if (frames++ % kMotionEveryFrames == 0) scene.nextMotion();
        scene.frame();
        glFinish();
        mostDrawCalls = std::max(mostDrawCalls, engine::Renderer::getInstance()->getLastFrameStats().drawCalls);
    }
    const engine::Renderer::Stats& stats = engine::Renderer::getInstance()->getLastFrameStats();
    figures.drawCallsWithGl = mostDrawCalls;
    figures.drewWithGl = true;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["most_draw_calls"] = mostDrawCalls;
    state.counters["vertices"] = stats.vertices;
}
BENCHMARK(BM_TableFrameHeadlessGl)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

// Only the figures of the runs that happened are judged.
void printTargets() {
    if (figures.drewWithGl) {
        std::printf("table frame: %u draw calls with GL, the most of any frame (target: at most %u draw calls): %s\n",
                    figures.drawCallsWithGl, kMaxDrawCalls, verdict(figures.drawCallsWithGl <= kMaxDrawCalls));
    }
    if (figures.engineWorkMedianMs >= 0) {
        std::printf(
            "table frame: engine work %.3f ms (%.1f us), median, %u draw calls batched "
            "(target: engine work under %.0f ms): %s\n",
            figures.engineWorkMedianMs, figures.engineWorkMedianMs * 1000, figures.drawCallsWithoutGl, kMaxEngineWorkMs,
            verdict(figures.engineWorkMedianMs < kMaxEngineWorkMs));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    printTargets();
    madeScene.reset();
    benchmark::Shutdown();
    return 0;
}
