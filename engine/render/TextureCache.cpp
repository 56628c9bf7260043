/*
 * Maps resolved file paths to textures and decodes images either on the calling thread or on one
 * background thread. A background request puts its waiter in waiting_ and its key in toDecode_;
 * the loader moves the result to decoded_ and posts one delivery, which builds the textures and
 * runs the callbacks. The maps are used without the mutex, so they belong to the engine thread;
 * the mutex covers what both threads touch.
 */
#include "engine/render/TextureCache.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = [] {
        auto* made = new TextureCache();
        // The cache lives to the end, but its loader thread must not outlive main().
        std::atexit([] { getInstance()->stopLoader(); });
        return made;
    }();
    return cache;
}

// The handle is taken under the lock but joined outside it, because the loader needs the same
// mutex to finish its remaining files.
void TextureCache::stopLoader() {
    std::thread loader;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        loader = std::move(loader_);
    }
    if (loader.joinable()) loader.join();
}

bool TextureCache::isLoaderRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return loaderRunning_;
}

std::string TextureCache::keyFor(const std::string& path) const {
    return FileUtils::getInstance()->fullPathForFilename(path);
}

Texture2D* TextureCache::textureForKey(const std::string& path) const {
    const auto it = textures_.find(keyFor(path));
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (texture) textures_[keyFor(key)] = texture;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    const std::string key = keyFor(path);
    if (Texture2D* cached = textureForKey(key)) return cached;
    Image image;
    if (!image.initWithFile(key)) return nullptr;
    auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
    // With the source path set, the texture can free its pixels after uploading and read the file
    // again later.
    texture->setSourcePath(key);
    texture->initWithImage(std::move(image));
    textures_[key] = texture;
    // The map holds the reference that outlives this call, so a caller that keeps the pointer past
    // a removal must retain it.
    return texture.get();
}

void TextureCache::addImageAsync(const std::string& path, Ref* target, SEL_CallFuncO callback) {
    const std::string key = keyFor(path);
    if (Texture2D* cached = textureForKey(key)) {
        if (target && callback) (target->*callback)(cached);
        return;
    }
    auto& waiters = waiting_[key];
    // An entry exists only while its file is awaited. Three requests before the delivery make one
    // decode and three callbacks.
    const bool alreadyLoading = !waiters.empty();
    waiters.push_back(Waiter{target, callback});
    if (alreadyLoading) return;

    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        toDecode_.push_back(key);
        // A running loader will still see the new key, as it checks the queue and clears the flag
        // under this same lock.
        if (loaderRunning_) return;
        loaderRunning_ = true;
        // The old handle is moved out first, since assigning to a std::thread that is still
        // joinable terminates the program.
        finished = std::move(loader_);
        loader_ = std::thread(&TextureCache::loaderLoop, this);
    }
    // The previous loader has already left its loop; joining it takes no time.
    if (finished.joinable()) finished.join();
}

void TextureCache::loaderLoop() {
    for (;;) {
        std::string path;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (toDecode_.empty()) {
                loaderRunning_ = false;
                return;
            }
            path = std::move(toDecode_.front());
            toDecode_.pop_front();
        }
        // Decoding and premultiplying run without the lock, so the engine thread can go on
        // queueing files meanwhile.
        Decoded result{path, Image(), false};
        result.ok = result.image.initWithFile(path);
        if (result.ok) result.image.premultiplyAlpha();
        bool post = false;
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            decoded_.push_back(std::move(result));
            // Said before the delivery is posted, so the delivery that brings the last image
            // finds the loader leaving and joins it: no finished thread is left behind idle.
            last = toDecode_.empty();
            if (last) loaderRunning_ = false;
            // One posted delivery takes everything decoded by the time it runs. If two images
            // finish before then, the second is only appended.
            post = !deliveryPosted_;
            deliveryPosted_ = true;
        }
        if (post) {
            Director::getInstance()->getHandOffQueue()->post(this,
                                                             schedule_selector(TextureCache::deliverLoadedImages));
        }
        if (last) return;
    }
}

void TextureCache::deliverLoadedImages(float) {
    std::vector<Decoded> ready;
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the whole list lets the callbacks run unlocked; one that calls addImageAsync()
        // locks this mutex again. Clearing the flag makes the next decoded image post a new
        // delivery.
        ready.swap(decoded_);
        deliveryPosted_ = false;
        if (!loaderRunning_) finished = std::move(loader_);
    }
    // A loader with nothing left is returning from its loop: joining it takes no time.
    if (finished.joinable()) finished.join();
    for (Decoded& result : ready) {
        // addImage() may have cached the same file during the decode; that texture is then handed
        // out and the decoded image is dropped.
        Texture2D* texture = textureForKey(result.path);
        if (!texture && result.ok) {
            auto made = RefPtr<Texture2D>::adopt(new Texture2D());
            made->setSourcePath(result.path);
            made->initWithImage(std::move(result.image), true);
            textures_[result.path] = made;
            texture = made.get();
        }
        if (!texture) log(LogSeverity::Warning, "Background load failed: %s", result.path.c_str());
        // Callbacks may ask for the same file again; they start a fresh wait list.
        std::vector<Waiter> waiters;
        // The entry goes before the callbacks run, so pendingAsyncCount() no longer counts these
        // waiters inside them.
        waiters.swap(waiting_[result.path]);
        waiting_.erase(result.path);
        for (Waiter& waiter : waiters) {
            if (waiter.target && waiter.callback) (waiter.target.get()->*waiter.callback)(texture);
        }
    }
}

std::size_t TextureCache::pendingAsyncCount() const {
    std::size_t count = 0;
    for (const auto& entry : waiting_) count += entry.second.size();
    return count;
}

// Searches by pointer, as the caller gives no key, and returns right after the erase, which
// invalidates the iterator.
void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    textures_.erase(keyFor(path));
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the map's own reference. erase() returns the next entry, so the loop
        // advances by itself only when it keeps one.
        if (it->second->getReferenceCount() == 1) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Also reaches live textures that are not in this cache, since Texture2D tracks its own instances.
void TextureCache::reloadAllTextures() {
    Texture2D::reloadAll();
}

}  // namespace engine
