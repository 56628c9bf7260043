/*
 * The shared controller outlives each test, so SetUp puts fakes around it and TearDown takes them
 * away again. A test calls a request through services(), reads what went out from http_, and uses
 * answer() to send a reply back in. The effects then show in socket_, alerts_, scripts_, a
 * PostedNotifications object or the settings store. Because the controller and the store are
 * shared, whatever SetUp changes on them has to be put back in TearDown before the fixture's
 * members are destroyed.
 */
#pragma once

// The web-services controller with everything around it replaced at its edges: stored
// settings in a fresh file, the HTTP requests recorded, the socket recorded, device values
// fixed, alerts recorded by their keys, and the scripts' commands kept.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeploymentSettings.h"
#include "LuaBridge.h"
#include "engine/base/RefPtr.h"
#include "engine/base/String.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFInvocation.h"
#include "mflib/MFNotification.h"
#include "mflib/MFNotificationCenter.h"
#include "mflib/MFStringUtils.h"
#include "net/NetTestSupport.h"
#include "net/PokerServices.h"
#include "net/PokerServicesDeviceInfo.h"
#include "support/RecordedHttpRequests.h"
#include "support/ScriptCommands.h"

namespace servicestest {

// The store type is the one value a test can change. The hash functions wrap their input in the
// algorithm's name, so an expected value stays readable: "abc" becomes "sha1(abc)".
class FakeDeviceInfo : public PokerServicesDeviceInfo {
public:
    std::string storeType = "google";
    std::string getOSType() override { return "android"; }
    std::string getOSVersion() override { return "13"; }
    bool isTablet() override { return true; }
    bool isIOSAdTrackingEnabled() override { return false; }
    std::string getAppUUID() override { return "uuid-1"; }
    std::string getAppUUIDHash() override { return "hash-of-uuid"; }
    std::string getIMEI() override { return "imei-1"; }
    std::string getDeviceModel() override { return "Model X"; }
    std::string getDeviceName() override { return "Model X"; }
    std::string getStoreType() override { return storeType; }
    std::string getAdvertiserID() override { return "adv-1"; }
    std::string getODIN1() override { return "odin-1"; }
    std::string getMD5ODIN() override { return "md5-odin"; }
    std::string getAndroidID() override { return "android-id"; }
    std::string getMD5WifiMacAddress() override { return ""; }
    std::string getWifiMacAddress() override { return "00:11"; }
    std::string getSHA1HashString(const std::string& text) override { return "sha1(" + text + ")"; }
    std::string getSHA256HashString(const std::string& text) override { return "sha256(" + text + ")"; }
    std::string getDeviceIdentifier() override { return "uuid-1"; }
    std::string getDeviceFriendlyName() override { return ""; }
    std::string getSimpleAppVersionString() override { return "1.2"; }
    bool isCompromised() override { return false; }
    int getUTCOffset() override { return -18000; }
};

// Names (with the string user info, when there is one) of the notifications it listens to.
class PostedNotifications : public engine::Ref {
public:
    // One selector is registered under each name, so the entries of all the names land in one list
    // in the order they were posted. The names are kept because removal needs them again.
    explicit PostedNotifications(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& name : names_) {
            MFNotificationCenter::sharedNotificationCenter()->addObserver(
                this, notification_selector(PostedNotifications::record), name.c_str());
        }
    }
    // The registrations were made with a plain this pointer, so each one is removed here before
    // the object goes away.
    ~PostedNotifications() override {
        for (const std::string& name : names_) {
            MFNotificationCenter::sharedNotificationCenter()->removeObserver(this, name.c_str());
        }
    }
    void record(MFNotification* notification) {
        // String user info is appended after a space, giving
        // "notification.sys.native_client_command nativeclient.command.logout_facebook" for
        // example. With no user info, or info of another type, the cast gives null and the entry
        // is the bare name.
        std::string entry = notification->getNotificationID();
        if (auto* text = dynamic_cast<engine::String*>(notification->getUserInfo())) entry += " " + text->str();
        posted.push_back(entry);
    }
    std::vector<std::string> posted;

private:
    std::vector<std::string> names_;
};

// One call of the alert presenter. The callback is held by a RefPtr so a test can still run it
// after the presenter has returned; it is null for an alert with nothing to call back.
struct Alert {
    std::string titleKey;
    std::string textKey;
    std::vector<std::string> buttonKeys;
    engine::RefPtr<MFInvocation> onDismiss;
};

class PokerServicesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The old path must be read before the new one is set, or TearDown would have nothing to
        // go back to.
        previousStoreFile_ = store()->getFilePath();
        store()->setFilePath(::testing::TempDir() + "services_" + info->test_suite_name() + "_" + info->name() +
                             ".xml");
        // The name is the same on each run of a test, so a file left by an earlier run is deleted
        // before the reload can read it.
        std::remove(store()->getFilePath().c_str());
        store()->reload();
        // The controller receives the address of a fixture member here, and a lambda capturing
        // this below. Both would dangle if TearDown did not reset them.
        services()->setDeviceInfo(&device_);
        services()->setAlertPresenter([this](const std::string& title, const std::string& text,
                                             const std::vector<std::string>& buttons, MFInvocation* onDismiss) {
            alerts_.push_back(Alert{title, text, buttons, engine::RefPtr<MFInvocation>(onDismiss)});
        });
        // Drops commands queued before the test body, since tests compare the whole list that
        // take() returns.
        scripts_.take();
    }

    void TearDown() override {
        // Disconnecting writes the table settings, so it runs while the test's own store file is
        // still in place.
        services()->explicitDisconnectPokerClient();
        services()->setAlertPresenter(nullptr);
        services()->setDeviceInfo(nullptr);
        RecordedHttpRequests::runFrames();
        // The settings go back to the file they came from, so what this test stored stays here.
        std::remove(store()->getFilePath().c_str());
        store()->setFilePath(previousStoreFile_);
        store()->reload();
    }

    static PokerServices* services() { return PokerServices::sharedManager(); }
    static engine::UserDefaults* store() { return engine::UserDefaults::getInstance(); }
    // A missing key and a stored empty string both read as "" here; a test that must tell them
    // apart reads the store with a different default.
    static std::string stored(const char* key) { return store()->getStringForKey(key, ""); }

    static MFParameterMap paramsOf(const RecordedHttpRequests::Request& request) {
        MFParameterMap params;
        // A failed parse is reported without stopping the test, and the map is returned as far as
        // it was filled.
        EXPECT_TRUE(fromQueryString(params, request.params)) << request.params;
        return params;
    }

    // A script callback wrapped as the script API wraps it.
    static MFInvocation* scriptInvocation(int handler) {
        // The handler number travels as a string object, so handler 12 is passed as "12".
        return MFInvocation::createInvocation(LuaBridge::sharedManager(),
                                              callfuncO_selector(LuaBridge::genericRequestHandler),
                                              engine::String::create(std::to_string(handler)));
    }

    // Answers the newest request; the answer reaches the controller on the engine thread.
    void answer(int err, int status, const std::string& body) {
        // A fatal assertion in a helper leaves the helper alone: the calling test goes on after
        // the failure is recorded.
        ASSERT_FALSE(http_.requests().empty());
        RecordedHttpRequests::complete(http_.last().requestID, err, status, body);
    }

    // The event-log requests made so far, as parameter maps.
    std::vector<MFParameterMap> eventRecords() const {
        std::vector<MFParameterMap> records;
        for (const auto& request : http_.requests()) {
            // Records are picked by the log address in force at the time of this call; one sent to
            // a different address earlier is not matched.
            if (request.url == services()->getCLogHttpServerAddress()) records.push_back(paramsOf(request));
        }
        return records;
    }

    FakeDeviceInfo device_;
    RecordedHttpRequests http_;
    nettest::RecordingSocket socket_;
    ScriptCommands scripts_;
    std::vector<Alert> alerts_;
    std::string previousStoreFile_;
};

}  // namespace servicestest
