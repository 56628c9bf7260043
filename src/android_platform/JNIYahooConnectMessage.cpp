/*
 * Routes the connect answer by its flag to the YahooGames success or failure handler, then
 * autoreleases itself.
 */
#include "android_platform/JNIYahooConnectMessage.h"

#include "android_platform/YahooGames.h"

void JNIYahooConnectMessage::execute(float) {
    if (connected) {
        YahooGames::onConnect(handlerId, yahooId, gamerName, avatarUrl);
    } else {
        YahooGames::onConnectFailure(handlerId, error);
    }
    autorelease();
}
