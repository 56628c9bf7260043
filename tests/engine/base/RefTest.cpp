/*
 * Counts destructor calls to check when a reference-counted object dies: at the pool's drain, at
 * the reset of a RefPtr that kept it, or together with the Array that holds it.
 */
#include <gtest/gtest.h>

#include "engine/base/Array.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

namespace {

struct Tracked : engine::Ref {
    explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++*destroyed_; }
    int* destroyed_;
};

TEST(RefTest, AutoreleasedObjectLivesUntilThePoolDrains) {
    int destroyed = 0;
    (new Tracked(&destroyed))->autorelease();
    EXPECT_EQ(destroyed, 0);
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefTest, RetainedObjectSurvivesTheDrain) {
    int destroyed = 0;
    // The RefPtr retains the object beside the pool's reference, so the drain removes one of two.
    engine::RefPtr<Tracked> kept(static_cast<Tracked*>((new Tracked(&destroyed))->autorelease()));
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(destroyed, 0);
    kept.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(RefTest, ArrayRetainsItsElements) {
    int destroyed = 0;
    // Released by hand below, so its end does not wait for a drain.
    auto* array = new engine::Array();
    array->addObject((new Tracked(&destroyed))->autorelease());
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(destroyed, 0);
    array->release();
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
