#pragma once

#include <functional>
#include <string>

#include "engine/base/Dictionary.h"
#include "engine/base/RefPtr.h"

class AlertResponse;
class MFInvocation;

// Alert dialogs drawn by the Java side, and the routing of each answer back to the script
// function or the native callback that asked. Engine thread only.
class MFAlertViewManager : public engine::Ref {
public:
    static MFAlertViewManager* sharedManager();

    // One button, no answer expected.
    void alertView(const char* title, const char* message, const char* button);
    // The answer goes to the script function `luaHandler` (0: to nobody).
    void alertView(const char* title, const char* message, const char* button1, const char* button2, int luaHandler);
    // The answer goes to `invocation` (button2 may be null).
    void alertView(const char* title, const char* message, const char* button1, const char* button2,
                   MFInvocation* invocation);

    void buildAlertView(const char* title, const char* message, const char* button1, const char* button2,
                        MFInvocation* invocation);
    int addCallback(MFInvocation* invocation);
    void onAlertViewDidDismiss(unsigned int buttonIndex, unsigned int callbackId);
    void callbackLuaHandler(engine::Ref* response);
    void showMFAlert(const std::string& title, const std::string& message, const std::string& button1,
                     const std::string& button2, int callbackId);

    std::size_t pendingCount() const { return callbacks_->count(); }

    // Shows the dialog on the device: the JNI layer's call, installed by the shell at start.
    using AlertShower = std::function<void(const std::string& title, const std::string& message,
                                           const std::string& button1, const std::string& button2, int callbackId)>;
    static void setAlertShower(AlertShower shower);

protected:
    // One instance in the program; tests make their own to start from a known id.
    MFAlertViewManager();
    ~MFAlertViewManager() override;

private:
    int nextCallbackId_ = 1000;
    engine::RefPtr<engine::Dictionary> callbacks_;
};
