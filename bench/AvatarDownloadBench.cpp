// The engine thread's work per frame while 20 avatars download and decode, beside the same
// scene without downloads. The scene is the busy screen of the engine benchmarks plus 20
// avatar sprites. Downloads are answered the way the Java side answers them: on threads of
// their own, after a network delay, into a temporary file renamed into place, with the
// completion handed to the engine thread. Frames are paced at 60 a second; each frame's
// mainLoop is timed (without GL: the engine's own share). Counters: median and worst frame in
// microseconds, and the frames measured.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AvatarManager.h"
#include "bench/EngineSceneFixture.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "mflib/MFAvatarSprite.h"
#include "mflib/MFHttpClient.h"
#include "mflib/MFHttpClientCompletion.h"
#include "mflib/MFLog.h"

namespace {

constexpr int kAvatars = 20;
constexpr int kFirstDownloaded = 20;
constexpr auto kNetworkDelay = std::chrono::milliseconds(8);
constexpr auto kFramePeriod = std::chrono::microseconds(16667);

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Stands in for the Java side's downloads: the file from the generated avatars, written to a
// temporary name and renamed, then a completion posted from that thread.
class FakeAssetServer {
public:
    FakeAssetServer() {
        MFHttpClient::setRequestSender([this](int id, const std::string& url, const std::string&,
                                              const std::string& path, bool, bool, bool preserveBody) {
            std::lock_guard<std::mutex> lock(mutex_);
            workers_.emplace_back([id, url, path, preserveBody] { answer(id, url, path, preserveBody); });
            return id;
        });
    }
    ~FakeAssetServer() {
        joinAll();
        MFHttpClient::setRequestSender(nullptr);
    }
    void joinAll() {
        std::vector<std::thread> done;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done.swap(workers_);
        }
        for (std::thread& worker : done) worker.join();
    }

private:
    static void answer(int id, const std::string& url, const std::string& path, bool preserveBody) {
        std::this_thread::sleep_for(kNetworkDelay);
        const std::string marker = "/Mobile_Avatars_v2/";
        const std::string source = std::string(TAMARACK_BENCH_AVATAR_DIR) + "/" +
                                   url.substr(url.find(marker) + marker.size());
        const std::string body = readFile(source);
        const std::string temporary = path + ".part";
        std::ofstream(temporary, std::ios::binary) << body;
        std::rename(temporary.c_str(), path.c_str());
        (new MFHttpClientCompletion(id, 0, body.empty() ? 404 : 200, static_cast<int>(body.size()),
                                    preserveBody ? body : std::string(), {}))
            ->post();
    }

    std::mutex mutex_;
    std::vector<std::thread> workers_;
};

struct FrameTimes {
    std::vector<double> micros;

    void add(std::chrono::steady_clock::duration spent) {
        micros.push_back(std::chrono::duration<double, std::micro>(spent).count());
    }
    void report(benchmark::State& state) {
        if (micros.empty()) return;
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["worst_us"] = micros.back();
        state.counters["frames"] = static_cast<double>(micros.size());
    }
};

// One paced frame, timed.
void frame(FrameTimes& times) {
    const auto start = std::chrono::steady_clock::now();
    engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
    const auto spent = std::chrono::steady_clock::now() - start;
    times.add(spent);
    std::this_thread::sleep_until(start + kFramePeriod);
}

// The busy scene with a layer of avatar sprites; the data directory is fresh each time.
class AvatarScene {
public:
    explicit AvatarScene(int round) {
        engine::Renderer::getInstance()->setGlEnabled(false);
        gMobileLogLevel = 3;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setResourceRoot(TAMARACK_SOURCE_DIR "/assets/");
        dataDir_ = std::filesystem::temp_directory_path() / ("tamarack-avatar-bench-" + std::to_string(round));
        std::filesystem::remove_all(dataDir_);
        files->setWritablePath(dataDir_.string());
        scene_ = enginebench::BusyScene::install();
        layer_ = engine::Layer::create();
        scene_->addChild(layer_, 10);
        manager_ = engine::RefPtr<AvatarManager>::adopt(new AvatarManager());
        manager_->updateBaseURL("http://assets.bench");
    }
    ~AvatarScene() {
        manager_.reset();
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        engine::Director::getInstance()->mainLoop(0);
        engine::TextureCache::getInstance()->removeUnusedTextures();
        std::filesystem::remove_all(dataDir_);
    }

    void show(int avatarId) {
        const std::string symbol = "Avatar" + std::to_string(avatarId) + "_head";
        MFAvatarSprite* sprite = manager_->loadAvatar(avatarId, symbol, true, false, 0);
        if (!sprite) return;
        const int n = static_cast<int>(layer_->getChildrenCount());
        sprite->setPosition(
            engine::Point(60.0f + static_cast<float>(n % 10) * 100.0f, 200.0f + static_cast<float>(n / 10) * 120.0f));
        layer_->addChild(sprite);
    }
    bool allComplete(int first) {
        for (int id = first; id < first + kAvatars; ++id) {
            const AvatarManager::Status* status = manager_->statusForAvatar(id);
            if (!status || status->state != FETCH_STATUS_COMPLETE) return false;
        }
        return engine::TextureCache::getInstance()->pendingAsyncCount() == 0;
    }
    bool anyFailed(int first) {
        for (int id = first; id < first + kAvatars; ++id) {
            const AvatarManager::Status* status = manager_->statusForAvatar(id);
            if (status && status->state == FETCH_STATUS_FAILED) return true;
        }
        return false;
    }

private:
    std::filesystem::path dataDir_;
    engine::Scene* scene_ = nullptr;
    engine::Layer* layer_ = nullptr;
    engine::RefPtr<AvatarManager> manager_;
};

void BM_EngineFrameWhileAvatarsDownload(benchmark::State& state) {
    FrameTimes times;
    int round = 0;
    for (auto _ : state) {
        FakeAssetServer server;
        AvatarScene scene(round++);
        for (int i = 0; i < kAvatars; ++i) scene.show(kFirstDownloaded + i);
        int frames = 0;
        while (!scene.allComplete(kFirstDownloaded) && frames++ < 2000) {
            frame(times);
            if (scene.anyFailed(kFirstDownloaded)) {
                state.SkipWithError("an avatar failed to download");
                break;
            }
        }
        server.joinAll();
    }
    times.report(state);
}
BENCHMARK(BM_EngineFrameWhileAvatarsDownload)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same scene with 20 avatars that need no download (shipped ones), for as many frames.
void BM_EngineFrameWithoutDownloads(benchmark::State& state) {
    FrameTimes times;
    int round = 100;
    for (auto _ : state) {
        AvatarScene scene(round++);
        for (int i = 0; i < kAvatars; ++i) scene.show(1 + i % 19);
        for (int i = 0; i < 40; ++i) frame(times);
    }
    times.report(state);
}
BENCHMARK(BM_EngineFrameWithoutDownloads)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
