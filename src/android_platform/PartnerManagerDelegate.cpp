#include "android_platform/PartnerManagerDelegate.h"

#include "android_platform/JavaCall.h"
#include "mflib/MFLog.h"

namespace {
constexpr const char* kUtilities = "com/moorfield/tamarack/JNIUtils";
// JNI looks methods up by exact signature, so a changed parameter list on the Java side makes the
// lookup fail.
constexpr const char* kThreeTextsAndHandler = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
}  // namespace

bool PartnerManagerDelegate::available() {
    return true;
}

void PartnerManagerDelegate::initWithConfig(const std::string& config) {
    JavaCall::callVoid(kUtilities, "androidInitPartnerManager", "(Ljava/lang/String;)V",
                       "Method androidInitPartnerManager() does not exist in JNI", config);
}

void PartnerManagerDelegate::showOffer(const std::string& type, const std::string& tag, const std::string& randomID,
                                       int handler) {
    MFLog(kLogInfo, __FILE__, __LINE__, "androidShowPartnerManager type=%s tag=%s randomID=%s handler=%d", type.c_str(),
          tag.c_str(), randomID.c_str(), handler);
    JavaCall::callVoid(kUtilities, "androidShowPartnerManager", kThreeTextsAndHandler,
                       "Method androidShowPartnerManager() does not exist in JNI", type, tag, randomID, handler);
}

void PartnerManagerDelegate::showPartner(const std::string& partner, const std::string& type,
                                         const std::string& randomID, int handler) {
    MFLog(kLogInfo, __FILE__, __LINE__, "androidShowPartnerManager partner=%s type=%s randomID=%s handler=%d",
          partner.c_str(), type.c_str(), randomID.c_str(), handler);
    JavaCall::callVoid(kUtilities, "androidShowPartner", kThreeTextsAndHandler,
                       "Method androidShowPartner() does not exist in JNI", partner, type, randomID, handler);
}
