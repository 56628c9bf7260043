/*
 * Passes inventory and purchase requests to the Java store helper. An inventory request crosses at
 * once, while a purchase takes a detour: androidPurchaseItem() schedules a command, whose
 * execute() comes back to callStorePurchaseItem() for the Java call.
 */
#include "android_platform/StoreCalls.h"

#include "android_platform/JavaCall.h"
#include "android_platform/PurchaseItem.h"

namespace {
constexpr const char* kStore = "com/moorfield/tamarack/StoreHelper";
}

void androidGetStoreInventory(const std::string& text1, const std::string& text2, bool flag, int handler) {
    JavaCall::callVoid(kStore, "androidGetStoreInventory", "(Ljava/lang/String;Ljava/lang/String;ZI)V",
                       "Method androidGetStoreInventory() does not exist in JNI", text1, text2, flag, handler);
}

void androidPurchaseItem(const std::string& item, const std::string& text2, const std::string& text3,
                         const std::string& text4, int handler) {
    PurchaseItem::schedule(item, text2, text3, text4, handler);
}

void callStorePurchaseItem(const std::string& item, const std::string& text2, const std::string& text3,
                           const std::string& text4, int handler) {
    JavaCall::callVoid(kStore, "androidPurchaseItem",
                       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
                       "Method androidPurchaseItem() does not exist in JNI", item, text2, text3, text4, handler);
}
