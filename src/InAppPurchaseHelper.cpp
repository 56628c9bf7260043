/*
 * Hands the scripts' store requests to the Android calls with the arguments in the same order,
 * keeping no state; the handler id travels along to identify the script function to answer.
 */
#include "InAppPurchaseHelper.h"

#include "android_platform/StoreCalls.h"

void InAppPurchaseHelper::getStoreInventory(const std::string& text1, const std::string& text2, bool flag,
                                            int handler) {
    androidGetStoreInventory(text1, text2, flag, handler);
}

void InAppPurchaseHelper::purchaseItem(const std::string& item, const std::string& text2, const std::string& text3,
                                       const std::string& text4, int handler) {
    androidPurchaseItem(item, text2, text3, text4, handler);
}
