/*
 * Checks who keeps objects alive in the engine's array, dictionary and autorelease pool, and how
 * its strings convert to numbers and booleans. Test objects write their name to a shared list when
 * destroyed, so a test can tell exactly when, and in what order, the last reference went. The
 * usual path is to make a pooled object, put it in a container and drain the pool, after which
 * only the container holds it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Dictionary.h"
#include "engine/base/RefPtr.h"
#include "engine/base/String.h"

namespace {

struct Tracked : engine::Ref {
    Tracked(std::vector<std::string>* destroyed, std::string name) : destroyed_(destroyed), name_(std::move(name)) {}
    ~Tracked() override { destroyed_->push_back(name_); }
    // Not owned: the list must outlive the objects that write to it.
    std::vector<std::string>* destroyed_;
    std::string name_;
};

class ContainersTest : public ::testing::Test {
protected:
    // An object held by nothing but the container under test.
    Tracked* make(const std::string& name) {
        // The reference from new passes to the pool, so the object dies at the next drain unless a
        // container has taken its own.
        return static_cast<Tracked*>((new Tracked(&destroyed_, name))->autorelease());
    }
    // Drained while destroyed_ still exists, since objects left in the pool write to it as they
    // die.
    void TearDown() override { engine::AutoreleasePool::shared().drain(); }
    std::vector<std::string> destroyed_;
};

TEST_F(ContainersTest, ArrayKeepsOrderAndReleasesWhatItRemoves) {
    auto array = engine::RefPtr<engine::Array>(engine::Array::create());
    Tracked* a = make("a");
    Tracked* b = make("b");
    Tracked* c = make("c");
    array->addObject(a);
    array->addObject(c);
    array->insertObject(b, 1);
    array->addObject(nullptr);  // ignored
    engine::AutoreleasePool::shared().drain();
    ASSERT_EQ(array->count(), 3u);
    EXPECT_EQ(array->objectAtIndex(0), a);
    EXPECT_EQ(array->objectAtIndex(1), b);
    EXPECT_EQ(array->lastObject(), c);
    EXPECT_EQ(array->objectAtIndex(3), nullptr);
    EXPECT_EQ(array->indexOfObject(c), 2u);

    // The array held the last reference, so b is destroyed at once, without another drain.
    array->removeObject(b);
    EXPECT_EQ(destroyed_, std::vector<std::string>{"b"});
    array->removeObjectAtIndex(7);  // out of range: nothing
    EXPECT_FALSE(array->containsObject(b));
    array.reset();
    EXPECT_EQ(destroyed_, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(ContainersTest, DictionaryKeepsStringAndIntegerKeysApartAndReleasesReplacedValues) {
    auto dictionary = engine::RefPtr<engine::Dictionary>(engine::Dictionary::create());
    Tracked* first = make("first");
    dictionary->setObject(first, "7");
    // The explicit std::int64_t selects the integer key, which must not replace the value under
    // the string "7".
    dictionary->setObject(make("seven"), std::int64_t{7});
    dictionary->setObject(engine::String::create("text"), "b");
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(dictionary->count(), 3u);
    EXPECT_EQ(dictionary->objectForKey("7"), first);
    EXPECT_NE(dictionary->objectForKey(std::int64_t{7}), first);
    EXPECT_EQ(dictionary->allStringKeys(), (std::vector<std::string>{"7", "b"}));
    EXPECT_EQ(dictionary->stringForKey("b"), "text");
    EXPECT_EQ(dictionary->stringForKey("7"), "") << "not a string";
    EXPECT_EQ(dictionary->objectForKey("missing"), nullptr);

    // The dictionary alone holds this value now, so releasing the old one before retaining the new
    // would destroy it.
    dictionary->setObject(first, "7");  // the same value again stays alive
    EXPECT_TRUE(destroyed_.empty());
    dictionary->setObject(make("second"), "7");
    EXPECT_EQ(destroyed_, std::vector<std::string>{"first"});
    dictionary->removeObjectForKey(std::int64_t{7});
    EXPECT_EQ(destroyed_, (std::vector<std::string>{"first", "seven"}));
    EXPECT_EQ(dictionary->allIntKeys(), std::vector<std::int64_t>{});
}

TEST_F(ContainersTest, StringValues) {
    // The integer drops the fraction, so "-3.5" gives -3. The boolean does not simply follow the
    // number: "yes" counts as 0 yet is true.
    const struct {
        const char* text;
        int integer;
        double number;
        bool boolean;
    } cases[] = {
        {"42", 42, 42.0, true},   {"-3.5", -3, -3.5, true}, {"0", 0, 0.0, false},
        {"false", 0, 0.0, false}, {"", 0, 0.0, false},      {"yes", 0, 0.0, true},
    };
    for (const auto& c : cases) {
        engine::String* text = engine::String::create(c.text);
        EXPECT_EQ(text->intValue(), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(text->doubleValue(), c.number) << c.text;
        EXPECT_EQ(text->boolValue(), c.boolean) << c.text;
        EXPECT_TRUE(text->isEqual(engine::String::create(c.text))) << c.text;
        EXPECT_FALSE(text->isEqual(engine::Array::create())) << c.text;
    }
}

// A destructor that autoreleases another object: the drain that destroyed it releases that one too.
struct Chained : engine::Ref {
    Chained(std::vector<std::string>* destroyed, engine::Ref* next) : destroyed_(destroyed), next_(next) {}
    ~Chained() override {
        destroyed_->push_back("chained");
        // Runs in the middle of a drain, so the pool grows while it is being emptied.
        if (next_) next_->autorelease();
    }
    std::vector<std::string>* destroyed_;
    engine::Ref* next_;
};

TEST_F(ContainersTest, ObjectsAutoreleasedWhileThePoolDrainsGoInTheSameDrain) {
    // Not pooled here: its only reference waits in the Chained object, whose destructor passes it
    // to the pool.
    auto* last = new Tracked(&destroyed_, "last");
    (new Chained(&destroyed_, last))->autorelease();
    // A drain limited to the objects present when it began would leave "last" behind and the
    // pool's size at 1.
    engine::AutoreleasePool::shared().drain();
    EXPECT_EQ(destroyed_, (std::vector<std::string>{"chained", "last"}));
    EXPECT_EQ(engine::AutoreleasePool::shared().size(), 0u);
}

}  // namespace
