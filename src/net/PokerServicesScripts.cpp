/*
 * Keeps the one process-wide script bridge pointer; installing replaces it without deleting the
 * old one.
 */
#include "net/PokerServicesScripts.h"

namespace {

PokerServicesScripts* gScripts = nullptr;

}  // namespace

PokerServicesScripts* PokerServicesScripts::installed() {
    return gScripts;
}

void PokerServicesScripts::install(PokerServicesScripts* scripts) {
    gScripts = scripts;
}
