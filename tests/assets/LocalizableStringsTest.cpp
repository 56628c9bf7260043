#include <gtest/gtest.h>

#include <string>

#include "engine/platform/FileUtils.h"
#include "mflib/MFLocalStrings.h"

namespace {

// Every key the native core looks up (sign-in and seating alerts) has an English text in the
// shipped strings file, and the file loads as the app loads it: by name from the resources.
TEST(LocalizableStringsTest, TheShippedFileHoldsEveryKeyOfTheNativeCore) {
    engine::FileUtils::getInstance()->setResourceRoot(std::string(TAMARACK_SOURCE_DIR) + "/assets");
    testing::internal::CaptureStderr();
    MFLocalStrings::sharedManager()->initialize();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    engine::FileUtils::getInstance()->setResourceRoot("");
    const char* keys[] = {
        "OK",
        "No",
        "Update",
        "err_upgrade_required_title",
        "err_upgrade_required_text",
        "err_userblocked_title",
        "err_userblocked_text",
        "err_persist_login_title",
        "err_persist_login_text",
        "err_gen_http_title",
        "err_gen_http_text",
        "err_commerr_title",
        "err_socket_error",
        "err_gen_pokerserver_title",
        "err_gen_pokerserver_text",
    };
    for (const char* key : keys) {
        const std::string text = _MFLocalizedString(key);
        EXPECT_FALSE(text.empty()) << key;
        if (std::string(key).rfind("err_", 0) == 0) {
            EXPECT_NE(text, key) << "no text for " << key;
        }
        EXPECT_EQ(text.find("\\n"), std::string::npos) << key << " keeps an unconverted line break";
    }
    EXPECT_EQ(_MFLocalizedString("err_socket_error"),
              "Could not connect to the game server.\nPlease check your connection.");
}

}  // namespace
