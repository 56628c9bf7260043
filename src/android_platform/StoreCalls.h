#pragma once

#include <string>

// The app store's calls of the Java side; engine thread only. Each logs its fixed failure text
// and does nothing when the Java side lacks the method. The store answers later through
// StoreHelper.sendAndroidGetStoreInventoryComplete with the handler id it was given.
void androidGetStoreInventory(const std::string& text1, const std::string& text2, bool flag, int handler);
// The purchase reaches the store 0.1 s later, through a PurchaseItem command on the scheduler.
void androidPurchaseItem(const std::string& item, const std::string& text2, const std::string& text3,
                         const std::string& text4, int handler);
// The store's purchase call itself, made by the PurchaseItem command.
void callStorePurchaseItem(const std::string& item, const std::string& text2, const std::string& text3,
                           const std::string& text4, int handler);
