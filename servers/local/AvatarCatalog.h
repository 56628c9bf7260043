#pragma once

#include <cstdint>

namespace localserver {

// The avatars the local servers know: the asset service serves ids 1 to kLastServedAvatarId
// (the app ships 1 to 19 itself), and players are given ids from kFirstDownloadedAvatarId on,
// so the app downloads the avatars it shows at the table.
constexpr int kLastServedAvatarId = 59;
constexpr int kFirstDownloadedAvatarId = 20;

inline int avatarIdForPlayer(uint64_t playerId) {
    constexpr uint64_t kCount = kLastServedAvatarId - kFirstDownloadedAvatarId + 1;
    return kFirstDownloadedAvatarId + static_cast<int>(playerId % kCount);
}

}  // namespace localserver
