/*
 * Carries a purchase across the scheduler's delay in a heap object that owns copies of the
 * arguments, then makes the store call.
 */
#include "android_platform/PurchaseItem.h"

#include "android_platform/DelayedCall.h"
#include "android_platform/StoreCalls.h"

void PurchaseItem::schedule(const std::string& item, const std::string& text2, const std::string& text3,
                            const std::string& text4, int handler) {
    auto* purchase = new PurchaseItem();
    purchase->item_ = item;
    purchase->text2_ = text2;
    purchase->text3_ = text3;
    purchase->text4_ = text4;
    purchase->handler_ = handler;
    scheduleAfterDelay(schedule_selector(PurchaseItem::execute), purchase, kDelaySeconds);
}

void PurchaseItem::execute(float) {
    callStorePurchaseItem(item_, text2_, text3_, text4_, handler_);
    // Gives up the reference held since new, so execute() must run only once per command.
    autorelease();
}
