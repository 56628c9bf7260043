#pragma once

#include <string>

#include "engine/base/Ref.h"

// A purchase handed to the store one scheduler run 0.1 s after it was asked for, so the frame
// that asked is drawn before the store's screen covers it.
class PurchaseItem : public engine::Ref {
public:
    static constexpr float kDelaySeconds = 0.1f;

    // Copies the texts and the handler id and schedules one run of execute().
    static void schedule(const std::string& item, const std::string& text2, const std::string& text3,
                         const std::string& text4, int handler);
    void execute(float dt);

private:
    PurchaseItem() = default;
    std::string item_;
    std::string text2_;
    std::string text3_;
    std::string text4_;
    int handler_ = 0;
};
