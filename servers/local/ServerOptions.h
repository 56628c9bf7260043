#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ConnectionLimits.h"
#include "FaultSwitches.h"

namespace localserver {

// Where the build put the avatars it generated for the asset service.
std::string defaultAvatarDir();

struct ServerOptions {
    std::string bind = "127.0.0.1";
    uint16_t gamePort = 0;  // 0: any free port
    uint16_t tlsPort = 0;
    uint16_t httpPort = 0;
    std::optional<uint64_t> seed;
    std::string certFile;
    std::string keyFile;
    std::string stateDir;
    std::string assetDir;
    std::string avatarDir = defaultAvatarDir();  // the asset service's avatars
    int bots = 3;
    int seats = 9;
    uint32_t thinkMs = 800;
    uint32_t handPauseMs = 2500;
    uint32_t showdownPauseMs = 6000;
    uint32_t rebuyOfferMs = 60000;
    uint32_t actionTimeoutMs = 20000;
    uint64_t smallBlind = 1;
    uint64_t bigBlind = 2;
    uint64_t buyIn = 200;
    bool seatTls = false;             // seat answers name the TLS port
    uint16_t advertisedGamePort = 0;  // 0: seat answers name the game port itself
    FaultSwitches faults;
    ConnectionLimits limits;
    bool help = false;

    // TLS is served when a certificate is given or one may be generated into the state directory.
    bool tlsEnabled() const { return (!certFile.empty() && !keyFile.empty()) || !stateDir.empty(); }
};

// False with a message naming the offending argument.
bool parseServerOptions(const std::vector<std::string>& args, ServerOptions& options, std::string& error);
std::string serverUsage();

}  // namespace localserver
