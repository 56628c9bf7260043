#pragma once

#include <string>

// The scripts' way to the app store. The store answers each request later, on the engine
// thread, by calling the script function of the handler id with its result text.
class InAppPurchaseHelper {
public:
    static void getStoreInventory(const std::string& text1, const std::string& text2, bool flag, int handler);
    // Reaches the store 0.1 s later.
    static void purchaseItem(const std::string& item, const std::string& text2, const std::string& text3,
                             const std::string& text4, int handler);
};
