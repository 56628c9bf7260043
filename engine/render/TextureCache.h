#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Textures by the full path of their image file. Images load synchronously, or in the
// background on a loader thread of the engine's own; background callbacks always run on the
// engine thread (through the director's hand-off queue), with the texture or null when the
// file could not be decoded. Several requests for one file share one decode.
class TextureCache : public Ref {
public:
    static TextureCache* getInstance();

    // Null (and logged) when the file cannot be read or decoded.
    Texture2D* addImage(const std::string& path);
    // The callback receives the Texture2D (or null). A cached texture is handed over at once.
    void addImageAsync(const std::string& path, Ref* target, SEL_CallFuncO callback);
    Texture2D* textureForKey(const std::string& path) const;
    void addTexture(Texture2D* texture, const std::string& key);

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();
    // Drops textures nobody but the cache holds.
    void removeUnusedTextures();
    // After a lost context: every live texture uploads again.
    void reloadAllTextures();

    std::size_t cachedCount() const { return textures_.size(); }
    // Requests whose callbacks have not run yet.
    std::size_t pendingAsyncCount() const;
    // Waits for the loader to decode the files asked for and joins it (done at exit); their
    // callbacks run in a later frame. Any thread but the loader's.
    void stopLoader();
    bool isLoaderRunning() const;

private:
    TextureCache() = default;
    std::string keyFor(const std::string& path) const;
    void loaderLoop();
    void deliverLoadedImages(float dt);

    struct Waiter {
        RefPtr<Ref> target;
        SEL_CallFuncO callback;
    };
    struct Decoded {
        std::string path;
        Image image;
        bool ok;
    };

    std::map<std::string, RefPtr<Texture2D>> textures_;
    std::map<std::string, std::vector<Waiter>> waiting_;  // engine thread only

    mutable std::mutex mutex_;  // guards the two queues and the loader flag
    std::deque<std::string> toDecode_;
    std::vector<Decoded> decoded_;
    bool loaderRunning_ = false;
    bool deliveryPosted_ = false;
    std::thread loader_;
};

}  // namespace engine
