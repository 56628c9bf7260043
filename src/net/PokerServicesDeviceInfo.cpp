/*
 * Holds the process-wide pointer to the device value source; installing replaces it without
 * deleting the former source.
 */
#include "net/PokerServicesDeviceInfo.h"

namespace {

PokerServicesDeviceInfo* gSystemDeviceInfo = nullptr;

}  // namespace

PokerServicesDeviceInfo* PokerServicesDeviceInfo::systemDeviceInfo() {
    return gSystemDeviceInfo;
}

void PokerServicesDeviceInfo::installSystemDeviceInfo(PokerServicesDeviceInfo* info) {
    gSystemDeviceInfo = info;
}
