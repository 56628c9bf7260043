/*
 * Checks the process-wide notification center and the invocation object. Listeners register under
 * names unique to the test and write each call into one shared journal, whose order shows who was
 * called and when. Some handlers post, add or remove from inside a post, to pin down what such
 * changes do to a delivery in progress. Lifetimes are checked through reference counts around
 * drains of the autorelease pool, and the cost of a post by counting calls to a replaced operator
 * new.
 */
#include "mflib/MFNotificationCenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/base/String.h"
#include "mflib/MFInvocation.h"

// Allocations are counted on the thread that asks for it, while it asks. The sanitizers bring
// allocators of their own, which a replacement here would mix with, so under them the count
// is not taken.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAMARACK_COUNTS_ALLOCATIONS 0
#else
// Defined as 0 or 1 in either case, as both the preprocessor and an ordinary if in a test read it.
#define TAMARACK_COUNTS_ALLOCATIONS 1
#endif

namespace {
// Declared outside the conditional part, so allocationsOf still compiles when operator new is not
// replaced; the count then stays 0. Constant initial values mean that operator new can read them
// at any time, even before main.
thread_local bool gCountAllocations = false;
thread_local std::size_t gAllocations = 0;
}  // namespace

#if TAMARACK_COUNTS_ALLOCATIONS
// The replaced pair is malloc and free underneath, which the compiler cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // The library's default operator new[] calls this one, so array allocations are counted too.
    if (gCountAllocations) ++gAllocations;
    // malloc(0) may return null, which would look like running out of memory; operator new has to
    // return a real block even for size 0.
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
// Compilers may call this form when they know the size. It must also end in free, as the block
// came from malloc.
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
#pragma GCC diagnostic pop
#endif

namespace {

using Journal = std::vector<std::string>;

template <typename Body>
std::size_t allocationsOf(Body&& body) {
    // Starts from zero on each call, so calls must not be nested: the inner one would reset the
    // count and switch counting off for the rest of the outer body.
    gAllocations = 0;
    gCountAllocations = true;
    body();
    gCountAllocations = false;
    return gAllocations;
}

// An observer that writes "<tag>.<handler>:<notification name>" for every call it gets.
class Listener : public engine::Ref {
public:
    Listener(Journal* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}

    void onFirst(MFNotification* n) { note("first", n); }
    // Only counts. A journal entry would build strings, and their allocations would be charged to
    // the post being measured.
    void onQuiet(MFNotification*) { ++quietCalls; }
    void onSecond(MFNotification* n) { note("second", n); }
    void onNested(MFNotification* n) {
        // Noted before the inner post, so the journal shows the outer call ahead of whatever the
        // inner one triggers.
        note("nested", n);
        center()->postNotification(nestedName.c_str());
    }
    void onAddLate(MFNotification* n) {
        note("addLate", n);
        // Runs on every post the listener gets. From the second on, the pair is already registered
        // and the repeat is ignored.
        center()->addObserver(late, notification_selector(Listener::onFirst), n->getNotificationID());
    }
    void onRemoveOther(MFNotification* n) {
        note("removeOther", n);
        // Called while the center is still delivering this very name; other may be a listener
        // before or after this one, or this one itself.
        center()->removeObserver(other, n->getNotificationID());
    }
    void onKeepUserInfo(MFNotification* n) {
        note("keep", n);
        // Keeps the bare pointer without a reference, so the counts the test reads are those of
        // the center and the pool.
        userInfo = n->getUserInfo();
    }

    static MFNotificationCenter* center() { return MFNotificationCenter::sharedNotificationCenter(); }

    std::string nestedName;
    // Set by the test before it posts. These pointers own nothing; the fixture's handles keep the
    // listeners alive.
    Listener* late = nullptr;
    Listener* other = nullptr;
    engine::Ref* userInfo = nullptr;
    int quietCalls = 0;

private:
    void note(const char* handler, MFNotification* n) {
        journal_->push_back(tag_ + "." + handler + ":" + n->getNotificationID());
    }
    // One journal for all listeners of a test, so it records the order across them and not just
    // within each.
    Journal* journal_;
    std::string tag_;
};

class MFNotificationCenterTest : public ::testing::Test {
protected:
    engine::RefPtr<Listener> listener(const std::string& tag) {
        auto handle = engine::RefPtr<Listener>::adopt(new Listener(&journal_, tag));
        // The second handle keeps the listener alive after the test body's own handle is gone,
        // until TearDown has unregistered it.
        made_.push_back(handle);
        return handle;
    }
    // Every test uses names of its own: the center lives for the whole process.
    std::string name(const std::string& suffix) const {
        return std::string("notification.test.") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
               "." + suffix;
    }
    void TearDown() override {
        // Tries each listener with each recorded name, as the pairs are not stored; removing a
        // pair that does not exist does nothing. It has to happen here, before the fixture's
        // members release the listeners, or the center would be left with observers that no longer
        // exist.
        for (const std::string& n : registered_) {
            for (auto& l : made_) MFNotificationCenter::sharedNotificationCenter()->removeObserver(l.get(), n.c_str());
        }
        // Lets go of the notifications posted by this test, so the next one starts without them in
        // the pool.
        engine::AutoreleasePool::shared().drain();
    }
    void observe(Listener* target, SEL_MFNotification selector, const std::string& n) {
        // Recorded for TearDown, so tests should register through this helper and not with the
        // center directly.
        registered_.push_back(n);
        Listener::center()->addObserver(target, selector, n.c_str());
    }

    Journal journal_;
    std::vector<engine::RefPtr<Listener>> made_;
    std::vector<std::string> registered_;
};

TEST_F(MFNotificationCenterTest, PostingANameNobodyObservesCreatesNothing) {
    Listener::center();  // created before counting
    // Empties the pool, so that its size below reflects this post alone.
    engine::AutoreleasePool::shared().drain();
    Listener::center()->postNotification(name("nobody").c_str(), engine::String::create("x"));
    EXPECT_EQ(engine::AutoreleasePool::shared().size(), 1u) << "only the user info object itself";
    EXPECT_TRUE(journal_.empty());
}

// One lookup without a copy of the name, and no copy of the observer list: what a post
// allocates is its notification (and that one's copy of a long name), however many listen.
TEST_F(MFNotificationCenterTest, APostAllocatesNothingButItsNotification) {
    if (!TAMARACK_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the sanitizers";
    const std::string nobody = name("a long name that nobody observes at all");
    // Posted once before counting, so that anything set up on first use is not counted.
    Listener::center()->postNotification(nobody.c_str());
    EXPECT_EQ(allocationsOf([&] { Listener::center()->postNotification(nobody.c_str()); }), 0u);

    const std::string n = name("a long name that several observe");
    std::vector<engine::RefPtr<Listener>> listeners;
    for (int i = 0; i < 5; ++i) {
        // All allocations for the listeners, their tags and their registration happen here,
        // outside the counted body.
        listeners.push_back(listener("l" + std::to_string(i)));
        observe(listeners.back().get(), notification_selector(Listener::onQuiet), n);
    }
    // Twice, so that the autorelease pool's two buffers have both grown.
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        Listener::center()->postNotification(n.c_str());
        engine::AutoreleasePool::shared().drain();
    }
    // One allocation for the notification and one for its copy of the long name. With five
    // observers, even a single allocation per observer would exceed the limit.
    EXPECT_LE(allocationsOf([&] { Listener::center()->postNotification(n.c_str()); }), 2u);
    // Two warm-up posts and the counted one make three, which also proves that the counted post
    // was delivered.
    for (const auto& l : listeners) EXPECT_EQ(l->quietCalls, 3);
}

// Removal during a post leaves the list in place until the post ends, so the walk neither
// skips an observer nor calls one twice, whichever side of the walk the removed one is on.
TEST_F(MFNotificationCenterTest, RemovalsDuringAPostSkipNobodyElse) {
    auto before = listener("before");
    auto remover = listener("remover");
    auto after = listener("after");
    const std::string n = name("removals");
    // First the removed listener is one the walk has already passed.
    remover->other = before.get();
    observe(before.get(), notification_selector(Listener::onFirst), n);
    observe(remover.get(), notification_selector(Listener::onRemoveOther), n);
    observe(after.get(), notification_selector(Listener::onFirst), n);
    Listener::center()->postNotification(n.c_str());
    EXPECT_EQ(journal_, (Journal{"before.first:" + n, "remover.removeOther:" + n, "after.first:" + n}));
    journal_.clear();
    remover->other = remover.get();  // now it removes itself
    // The first of these posts still reaches the remover, which takes itself out during the call;
    // the second finds just the last listener.
    Listener::center()->postNotification(n.c_str());
    Listener::center()->postNotification(n.c_str());
    EXPECT_EQ(journal_, (Journal{"remover.removeOther:" + n, "after.first:" + n, "after.first:" + n}));
    EXPECT_FALSE(Listener::center()->observerExists(remover.get(), n.c_str()));
    // The old pair is gone, so registering it again is not treated as a repeat, and a different
    // handler may be used.
    observe(remover.get(), notification_selector(Listener::onFirst), n);
    EXPECT_TRUE(Listener::center()->observerExists(remover.get(), n.c_str()));
}

TEST_F(MFNotificationCenterTest, ObserversRunInRegistrationOrderAndTheFirstRegistrationWins) {
    auto a = listener("a");
    auto b = listener("b");
    const std::string n = name("order");
    observe(a.get(), notification_selector(Listener::onFirst), n);
    observe(b.get(), notification_selector(Listener::onFirst), n);
    observe(a.get(), notification_selector(Listener::onSecond), n);  // ignored: (a, n) exists
    Listener::center()->postNotification(n.c_str());
    // The second post shows that the ignored registration was dropped for good and not merely put
    // off.
    Listener::center()->postNotification(n.c_str());
    EXPECT_EQ(journal_, (Journal{"a.first:" + n, "b.first:" + n, "a.first:" + n, "b.first:" + n}));
    EXPECT_TRUE(Listener::center()->observerExists(a.get(), n.c_str()));
}

TEST_F(MFNotificationCenterTest, NestedPostsAreDeliveredDepthFirst) {
    auto a = listener("a");
    auto b = listener("b");
    auto c = listener("c");
    const std::string outer = name("outer");
    a->nestedName = name("inner");
    observe(a.get(), notification_selector(Listener::onNested), outer);
    observe(b.get(), notification_selector(Listener::onFirst), outer);
    observe(c.get(), notification_selector(Listener::onFirst), a->nestedName);
    Listener::center()->postNotification(outer.c_str());
    // The inner post finishes, with c called, before the outer one moves on to b.
    EXPECT_EQ(journal_, (Journal{"a.nested:" + outer, "c.first:" + a->nestedName, "b.first:" + outer}));
}

TEST_F(MFNotificationCenterTest, AnObserverAddedDuringAPostWaitsForTheNextPost) {
    auto a = listener("a");
    auto late = listener("late");
    const std::string n = name("add");
    a->late = late.get();
    observe(a.get(), notification_selector(Listener::onAddLate), n);
    registered_.push_back(n);
    Listener::center()->postNotification(n.c_str());
    EXPECT_EQ(journal_, (Journal{"a.addLate:" + n}));
    journal_.clear();
    Listener::center()->postNotification(n.c_str());
    // The handler tries to add the late listener again in this post, yet it is called once.
    EXPECT_EQ(journal_, (Journal{"a.addLate:" + n, "late.first:" + n}));
}

TEST_F(MFNotificationCenterTest, AnObserverRemovedDuringAPostIsNotCalled) {
    auto a = listener("a");
    auto b = listener("b");
    const std::string n = name("remove");
    a->other = b.get();
    observe(a.get(), notification_selector(Listener::onRemoveOther), n);
    // Registered after the remover, so the walk has not reached it when it is removed.
    observe(b.get(), notification_selector(Listener::onFirst), n);
    Listener::center()->postNotification(n.c_str());
    EXPECT_EQ(journal_, (Journal{"a.removeOther:" + n}));
    EXPECT_FALSE(Listener::center()->observerExists(b.get(), n.c_str()));
}

TEST_F(MFNotificationCenterTest, OneSelectorUnderSeveralNamesSeesWhichNameWasPosted) {
    auto a = listener("a");
    // Built in temporaries: the center keeps its own copies of the names.
    for (const char* suffix : {"lobby", "landing"}) {
        observe(a.get(), notification_selector(Listener::onFirst), std::string(name(suffix)));
    }
    // Posted in the opposite order to registration, so the journal can only match if delivery
    // follows the posted name.
    Listener::center()->postNotification(std::string(name("landing")).c_str());
    Listener::center()->postNotification(std::string(name("lobby")).c_str());
    EXPECT_EQ(journal_, (Journal{"a.first:" + name("landing"), "a.first:" + name("lobby")}));
}

TEST_F(MFNotificationCenterTest, TheNotificationAndItsUserInfoLiveUntilTheFrameEnds) {
    auto a = listener("a");
    const std::string n = name("info");
    observe(a.get(), notification_selector(Listener::onKeepUserInfo), n);

    Listener::center()->postNotification(n.c_str());
    EXPECT_EQ(a->userInfo, nullptr);

    auto info = engine::RefPtr<engine::String>(engine::String::create("payload"));
    // Drops the reference that create() left in the pool. Without this the count would start above
    // 1 and the 2 expected after the post would mean nothing.
    engine::AutoreleasePool::shared().drain();
    ASSERT_EQ(info->getReferenceCount(), 1u);
    Listener::center()->postNotification(n.c_str(), info.get());
    EXPECT_EQ(a->userInfo, info.get());
    EXPECT_EQ(info->getReferenceCount(), 2u) << "held by the notification until the pool drains";
    // Releases the notification, which in turn gives up its reference to the user info.
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(info->getReferenceCount(), 1u);
}

TEST_F(MFNotificationCenterTest, RemovingAnUnknownPairChangesNothing) {
    auto a = listener("a");
    auto b = listener("b");
    const std::string n = name("unknown");
    observe(a.get(), notification_selector(Listener::onFirst), n);
    // Each call matches half of the registered pair: first the name with another listener, then
    // the listener with another name. Neither may remove it.
    Listener::center()->removeObserver(b.get(), n.c_str());
    Listener::center()->removeObserver(a.get(), name("never").c_str());
    Listener::center()->postNotification(n.c_str());
    EXPECT_EQ(journal_, (Journal{"a.first:" + n}));
}

class Answer : public engine::Ref {
public:
    // Keeps a bare pointer, enough to tell whether the call came and with which argument.
    void take(engine::Ref* argument) { received = argument; }
    engine::Ref* received = nullptr;
};

TEST(MFInvocationTest, FiresWithTheArgumentAndReleasesItsUserInfo) {
    auto info = engine::RefPtr<engine::String>(engine::String::create("7"));
    auto answer = engine::RefPtr<Answer>::adopt(new Answer());
    auto argument = engine::RefPtr<engine::String>(engine::String::create("answer"));
    {
        // An inner scope, so that both invocations are gone before the last count is read.
        engine::RefPtr<MFInvocation> invocation(
            MFInvocation::createInvocation(answer.get(), callfuncO_selector(Answer::take), info.get()));
        engine::RefPtr<MFInvocation> targetless(
            MFInvocation::createInvocation(nullptr, callfuncO_selector(Answer::take), info.get()));
        // After the drain the handles are the invocations' last owners. The count of 3 is the
        // test's own handle plus one reference from each invocation.
        engine::AutoreleasePool::shared().drain();
        EXPECT_EQ(info->getReferenceCount(), 3u);
        // Fired first, while nothing has been received yet: without a target the call does
        // nothing, even though the selector is a real one.
        targetless->performSelector(argument.get());
        EXPECT_EQ(answer->received, nullptr);
        invocation->performSelector(argument.get());
        EXPECT_EQ(answer->received, argument.get());
        // Firing does not use up the user info; it stays readable until the invocation is
        // destroyed.
        EXPECT_EQ(invocation->userInfo, info.get());
    }
    EXPECT_EQ(info->getReferenceCount(), 1u);
}

}  // namespace
