#include "android_platform/JNIYahooConnectMessage.h"

#include "android_platform/YahooGames.h"

void JNIYahooConnectMessage::execute(float) {
    // Handed to the frame's pool before the work: work that throws still lets the command go.
    autorelease();
    if (connected) {
        YahooGames::onConnect(handlerId, yahooId, gamerName, avatarUrl);
    } else {
        YahooGames::onConnectFailure(handlerId, error);
    }
}
