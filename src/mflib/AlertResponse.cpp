/*
 * Builds the answer object already autoreleased, so whoever keeps it longer must retain it.
 */
#include "mflib/AlertResponse.h"

AlertResponse* AlertResponse::create(int buttonIndex, int luaHandler) {
    auto* response = new AlertResponse(buttonIndex, luaHandler);
    response->autorelease();
    return response;
}
