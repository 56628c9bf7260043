/*
 * Registers journal-writing delegates with the shared keypad dispatcher and checks who hears a
 * key, in what order, and what a removal made from inside a callback does. The dispatcher outlives
 * the test while the delegates sit on its stack, so each of them has to be taken off again before
 * the test returns.
 */
#include "engine/input/KeypadDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Key = engine::KeypadDispatcher::Key;

class Keys : public engine::KeypadDelegate {
public:
    Keys(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void keyBackClicked() override {
        journal_->push_back(name_ + " back");
        if (onBack) onBack();
    }
    void keyMenuClicked() override { journal_->push_back(name_ + " menu"); }
    std::function<void()> onBack;

private:
    std::vector<std::string>* journal_;
    std::string name_;
};

TEST(KeypadDispatcherTest, KeysReachEveryDelegateInRegistrationOrder) {
    auto* keypad = engine::KeypadDispatcher::getInstance();
    std::vector<std::string> journal;
    Keys first(&journal, "first"), second(&journal, "second"), third(&journal, "third");
    EXPECT_FALSE(keypad->dispatchKeypadMessage(Key::Back)) << "nobody listens";
    keypad->addDelegate(&first);
    keypad->addDelegate(&second);
    keypad->addDelegate(&third);
    keypad->addDelegate(&first);  // once only
    // The hook runs inside the Back dispatch, right after first has logged, so second is gone
    // before its turn comes.
    first.onBack = [&] { keypad->removeDelegate(&second); };
    EXPECT_TRUE(keypad->dispatchKeypadMessage(Key::Back));
    EXPECT_TRUE(keypad->dispatchKeypadMessage(Key::Menu));
    EXPECT_EQ(journal, (std::vector<std::string>{"first back", "third back", "first menu", "third menu"}))
        << "a delegate removed during the dispatch is not called after";
    keypad->removeDelegate(&first);
    keypad->removeDelegate(&third);
    EXPECT_FALSE(keypad->hasDelegate(&first));
}

}  // namespace
