#include "engine/text/TextAtlas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/text/LabelTTF.h"

namespace {

using engine::TextAtlas;

engine::Image solid(int width, int height, std::uint8_t value) {
    return engine::Image(width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, value));
}

// Every slot this test takes is given back, so the shared pages are as it found them.
class TextAtlasTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (TextAtlas::Slot& slot : slots_) TextAtlas::getInstance()->release(slot);
        engine::AutoreleasePool::shared().drain();
    }
    TextAtlas::Slot& place(const engine::Image& image) {
        slots_.push_back(TextAtlas::getInstance()->place(image));
        return slots_.back();
    }
    std::vector<TextAtlas::Slot> slots_;
};

TEST_F(TextAtlasTest, SmallTextsShareAPageWithoutOverlapping) {
    slots_.reserve(8);
    const TextAtlas::Slot& a = place(solid(40, 20, 200));
    const TextAtlas::Slot& b = place(solid(30, 18, 100));
    const TextAtlas::Slot& c = place(solid(60, 40, 50));
    ASSERT_TRUE(a.isValid() && b.isValid() && c.isValid());
    EXPECT_EQ(a.page.get(), b.page.get());
    EXPECT_EQ(a.rect.size, engine::Size(40, 20));
    EXPECT_FALSE(a.rect.intersectsRect(b.rect));
    EXPECT_FALSE(a.rect.intersectsRect(c.rect));
    EXPECT_FALSE(b.rect.intersectsRect(c.rect));
    const engine::Rect padded(a.rect.origin.x - 1, a.rect.origin.y - 1, a.rect.size.width + 2, a.rect.size.height + 2);
    EXPECT_FALSE(padded.intersectsRect(b.rect)) << "a border of empty texels lies between texts";
}

TEST_F(TextAtlasTest, TooLargeTextsAreNotPlacedAndFreedPlacesAreUsedAgain) {
    EXPECT_FALSE(place(solid(TextAtlas::kMaxTextWidth + 1, 10, 1)).isValid());
    EXPECT_FALSE(place(solid(10, TextAtlas::kMaxTextHeight + 1, 1)).isValid());
    // A text that keeps changing (a timer, a chat line) must not fill the pages up. The pages
    // are shared with whatever other labels the process made, so freed places elsewhere may be
    // taken too; what matters is that the texts, together many times the area of all the pages
    // there can be, fit in the pages there were.
    slots_.reserve(8);
    const TextAtlas::Slot& keep = place(solid(50, 30, 1));
    const int pages = TextAtlas::getInstance()->pageCount();
    const int changes = 8 * TextAtlas::kMaxPages * TextAtlas::kPageSize * TextAtlas::kPageSize / (50 * 30);
    for (int i = 0; i < changes; ++i) {
        TextAtlas::Slot changing = TextAtlas::getInstance()->place(solid(48 + i % 3, 28, 2));
        ASSERT_TRUE(changing.isValid()) << "change " << i;
        TextAtlas::getInstance()->release(changing);
        EXPECT_FALSE(changing.isValid());
    }
    EXPECT_EQ(TextAtlas::getInstance()->pageCount(), pages) << "freed places are used again";
    EXPECT_TRUE(keep.isValid());
}

TEST_F(TextAtlasTest, LabelsShowTheirTextFromASharedPage) {
    // The pages are shared with every label the process made before, so a few small texts may
    // straddle the end of one page's free room: they come from one or two pages, never a
    // texture each.
    std::vector<engine::LabelTTF*> labels;
    for (int i = 0; i < 8; ++i) labels.push_back(engine::LabelTTF::create("Table " + std::to_string(i), "Arial", 20));
    const auto pagesUsed = [&] {
        std::set<engine::Texture2D*> pages;
        for (engine::LabelTTF* label : labels) pages.insert(label->getTexture());
        return pages;
    };
    ASSERT_EQ(pagesUsed().count(nullptr), 0u);
    EXPECT_LE(pagesUsed().size(), 2u);
    engine::LabelTTF* one = labels.front();
    EXPECT_EQ(one->getContentSize(), one->getTextureRect().size);
    const engine::Size before = one->getContentSize();
    one->setString("Table 1 and a longer name");
    EXPECT_GT(one->getContentSize().width, before.width);
    EXPECT_LE(pagesUsed().size(), 3u) << "the longer text moves to a shared page too";
}

}  // namespace
