/*
 * Shows alert dialogs through an installed function and brings each answer back to whoever asked.
 * A request that wants an answer has its invocation stored under a fresh id, the id travels out
 * with the texts, and the dismissal hands it back to find the invocation again. A script function
 * is wrapped in an invocation aimed at this manager, so script and native answers take the same
 * way. An entry stays pending until its dialog is dismissed.
 */
#include "mflib/MFAlertViewManager.h"

#include <cstdlib>

#include "engine/base/String.h"
#include "mflib/AlertResponse.h"
#include "mflib/MFInvocation.h"
#include "mflib/MFString.h"

namespace {

// Made on first use, so installing a shower does not depend on the order in which the program's
// statics are set up.
MFAlertViewManager::AlertShower& alertShower() {
    static MFAlertViewManager::AlertShower shower;
    return shower;
}

// A std::string must not be built from a null pointer, and one-button alerts pass null for
// button2.
const char* orEmpty(const char* text) {
    return text ? text : "";
}

}  // namespace

MFAlertViewManager* MFAlertViewManager::sharedManager() {
    static MFAlertViewManager* instance = new MFAlertViewManager();
    return instance;
}

MFAlertViewManager::MFAlertViewManager() : callbacks_(engine::Dictionary::create()) {}

MFAlertViewManager::~MFAlertViewManager() = default;

void MFAlertViewManager::alertView(const char* title, const char* message, const char* button) {
    buildAlertView(title, message, button, nullptr, nullptr);
}

void MFAlertViewManager::alertView(const char* title, const char* message, const char* button1, const char* button2,
                                   int luaHandler) {
    MFInvocation* invocation = MFInvocation::createScriptInvocation(
        this, callfuncO_selector(MFAlertViewManager::callbackLuaHandler), engine::ScriptFunction(luaHandler));
    buildAlertView(title, message, button1, button2, invocation);
}

void MFAlertViewManager::alertView(const char* title, const char* message, const char* button1, const char* button2,
                                   MFInvocation* invocation) {
    buildAlertView(title, message, button1, button2, invocation);
}

void MFAlertViewManager::buildAlertView(const char* title, const char* message, const char* button1,
                                        const char* button2, MFInvocation* invocation) {
    // Id 0 marks a dialog that wants no answer; the ids given out start at 1000 and count up.
    const int callbackId = invocation ? addCallback(invocation) : 0;
    showMFAlert(orEmpty(title), orEmpty(message), orEmpty(button1), orEmpty(button2), callbackId);
}

int MFAlertViewManager::addCallback(MFInvocation* invocation) {
    const int callbackId = nextCallbackId_++;
    callbacks_->setObject(invocation, callbackId);
    return callbackId;
}

void MFAlertViewManager::onAlertViewDidDismiss(unsigned int buttonIndex, unsigned int callbackId) {
    auto* invocation = callbackId == 0 ? nullptr : dynamic_cast<MFInvocation*>(callbacks_->objectForKey(callbackId));
    if (!invocation) return;
    auto* handlerText = dynamic_cast<engine::String*>(invocation->userInfo);
    // A missing userInfo, or text that does not start with a number, gives handler 0.
    const int luaHandler = handlerText ? static_cast<int>(std::strtoul(handlerText->getCString(), nullptr, 10)) : 0;
    AlertResponse* response = AlertResponse::create(static_cast<int>(buttonIndex), luaHandler);
    // This points into the invocation, so the entry is removed after the call, not before it.
    response->scriptFunction = &invocation->scriptFunction();
    if (invocation->getTarget()) invocation->performSelector(response);
    // With the entry gone, a second dismissal under the same id returns early. An invocation
    // without a target is dropped here uncalled.
    callbacks_->removeObjectForKey(static_cast<std::int64_t>(callbackId));
}

void MFAlertViewManager::callbackLuaHandler(engine::Ref* object) {
    auto* response = dynamic_cast<AlertResponse*>(object);
    if (!response || !response->scriptFunction) return;
    response->scriptFunction->call(response->buttonIndex);
}

void MFAlertViewManager::showMFAlert(const std::string& title, const std::string& message, const std::string& button1,
                                     const std::string& button2, int callbackId) {
    if (const AlertShower& shower = alertShower()) shower(title, message, button1, button2, callbackId);
}

void MFAlertViewManager::setAlertShower(AlertShower shower) {
    alertShower() = std::move(shower);
}
