#pragma once

#include <cstdint>

namespace localserver {

// The action bits of the table protocol; the message builder checks them against the schema.
namespace WireAction {
constexpr uint32_t kNone = 0;
constexpr uint32_t kCheck = 1;
constexpr uint32_t kBet = 2;
constexpr uint32_t kCall = 4;
constexpr uint32_t kRaise = 8;
constexpr uint32_t kFold = 16;
constexpr uint32_t kPreCheck = 32;
constexpr uint32_t kPreFold = 64;
constexpr uint32_t kPreCheckFold = 128;
constexpr uint32_t kPreCall = 256;
constexpr uint32_t kSitOut = 512;
constexpr uint32_t kSitIn = 1024;
constexpr uint32_t kSitDown = 2048;
constexpr uint32_t kStandUp = 4096;
constexpr uint32_t kPreActions = kPreCheck | kPreFold | kPreCheckFold | kPreCall;
}  // namespace WireAction

}  // namespace localserver
