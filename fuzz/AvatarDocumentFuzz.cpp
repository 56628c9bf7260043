// Any text given as the avatar store document or downloaded as a Flump library must leave the
// process alive and the catalogues consistent: the manifest answers its lookups with known
// genders and supported theme ids, and a library the download manager accepts names at least
// one atlas, every one a plain file name inside the avatar's own folder, none the library's
// own name and none twice.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "AvatarManager.h"
#include "AvatarManifest.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "mflib/MFHttpClient.h"
#include "mflib/MFLog.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void checkManifest(const std::string& text) {
    AvatarManifest manifest;
    manifest.update(text);
    for (const auto& entry : manifest.getAvatars()) {
        require(entry.second != nullptr);
        require(manifest.genderForAvatar(entry.first) == entry.second->gender);
        require(AvatarManifest::SUPPORTED_THEME_IDS.count(manifest.themeIdForAvatar(entry.first)) == 1);
        manifest.themeForAvatar(entry.first);
    }
    require(manifest.genderForAvatar(-1) == AvatarManifest::FALLBACK_GENDER || manifest.getAvatars().count(-1));
}

void checkLibrary(AvatarManager& manager, const std::string& text) {
    AvatarManager::Status status;
    status.avatarId = 7;
    if (!manager.parseJSON(7, text, &status)) return;
    require(!status.atlasFiles.empty());
    require(status.partCount == static_cast<int>(status.atlasFiles.size()));
    std::set<std::string> seen{AvatarManager::LIBRARY_JSON};
    for (const std::string& file : status.atlasFiles) {
        require(AvatarManager::isSafeFileName(file));
        require(seen.insert(file).second);
        require(manager.filenameForPart(7, file, false).find("/Avatars/Avatar7/" + file) != std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gMobileLogLevel = 0;  // the lines the documents cause are not the point here
    // Event-log records go nowhere: no Java side is here to send them.
    MFHttpClient::setRequestSender(
        [](int, const std::string&, const std::string&, const std::string&, bool, bool, bool) { return 0; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkManifest(text);
    // A manager of its own each time: the atlas records of earlier inputs would pile up.
    auto manager = engine::RefPtr<AvatarManager>::adopt(new AvatarManager());
    checkLibrary(*manager, text);
    manager.reset();
    engine::AutoreleasePool::shared().drain();
    return 0;
}
