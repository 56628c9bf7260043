#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "mflib/AlertResponse.h"
#include "mflib/MFAlertViewManager.h"
#include "mflib/MFInvocation.h"
#include "mflib/MFString.h"
#include "net/PokerServicesCollaborators.h"

namespace {

// The controller's alerts are real alert views: an alert with an answer to wait for keeps its
// callback in the alert manager until it is answered, a plain one keeps nothing.
TEST(PokerServicesCollaboratorsTest, AlertsGoThroughTheAlertViews) {
    MFAlertViewManager* alerts = MFAlertViewManager::sharedManager();
    const std::size_t pending = alerts->pendingCount();
    PokerServicesCollaborators::showAlertView("Sign-in Failed", "Try again", "OK", "", nullptr);
    EXPECT_EQ(alerts->pendingCount(), pending);
    MFInvocation* onDismiss = MFInvocation::createInvocation(nullptr, nullptr, nullptr);
    PokerServicesCollaborators::showAlertView("Update?", "A new version", "No", "Update", onDismiss);
    EXPECT_EQ(alerts->pendingCount(), pending + 1);
    engine::AutoreleasePool::shared().drain();
}

TEST(PokerServicesCollaboratorsTest, TheButtonIndexComesFromTheAlertAnswer) {
    EXPECT_EQ(PokerServicesCollaborators::alertButtonIndex(AlertResponse::create(1, 0)), 1);
    EXPECT_EQ(PokerServicesCollaborators::alertButtonIndex(AlertResponse::create(0, 7)), 0);
    EXPECT_EQ(PokerServicesCollaborators::alertButtonIndex(MFString::stringWithCString("1")), -1);
    EXPECT_EQ(PokerServicesCollaborators::alertButtonIndex(nullptr), -1);
    engine::AutoreleasePool::shared().drain();
}

}  // namespace
