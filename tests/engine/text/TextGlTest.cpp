/*
 * Checks text from font lookup to pixels: TrueType labels, bitmap font labels and a text field fed
 * through the input dispatcher. The label tests compare content sizes with font metrics, then
 * render a frame and read pixels back for colour and placement. The text field test draws nothing:
 * it sends insert and delete calls to the dispatcher and follows the field's string, its
 * attachment and the keyboard's opening and closing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/render/Image.h"
#include "engine/text/FontCache.h"
#include "engine/text/IMEDispatcher.h"
#include "engine/text/LabelBMFont.h"
#include "engine/text/LabelTTF.h"
#include "engine/text/TextFieldTTF.h"
#include "tests/engine/GlTestContext.h"

namespace {

using enginetest::kBlack;
using enginetest::kGreen;
using enginetest::kRed;

using engine::Color3B;
using engine::Point;
using engine::Size;

class TextGlTest : public enginetest::GlTest {
protected:
    // Counts the pixels of the frame that are not black.
    static int litPixels() {
        const engine::Image image = engine::Renderer::getInstance()->readPixels(0, 0, kWidth, kHeight);
        int lit = 0;
        for (int y = 0; y < kHeight; ++y) {
            // A comparison adds 0 or 1. Faint pixels on the smoothed edges of glyphs count as lit
            // too.
            for (int x = 0; x < kWidth; ++x) lit += image.pixelAt(x, y) != kBlack;
        }
        return lit;
    }

    // A bitmap font of two glyphs: "A" a red 4 x 6 block, "B" a green one, advance 5, line
    // height 8, and a kerning of -1 between A and B.
    static std::string writeBitmapFont() {
        // The image is red in its left 4 columns and green in its right 4, matching the glyph
        // rectangles at x = 0 and x = 4.
        writeHalvesPng("blocks.png", 8, 6);
        const std::string dir = ::testing::TempDir();
        std::ofstream fnt(dir + "blocks.fnt");
        fnt << "info face=\"blocks\" size=8\r\n"
               "common lineHeight=8 base=6 scaleW=8 scaleH=6 pages=1\r\n"
               "page id=0 file=\"blocks.png\"\r\n"
               "chars count=3\r\n"
               "char id=65 x=0 y=0 width=4 height=6 xoffset=0 yoffset=0 xadvance=5 page=0\r\n"
               "char id=66 x=4 y=0 width=4 height=6 xoffset=0 yoffset=0 xadvance=5 page=0\r\n"
               "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0\r\n"
               "kernings count=1\r\n"
               "kerning first=65 second=66 amount=-1\r\n";
        // The stream is flushed and closed when it goes out of scope here, so the font file is
        // complete before a caller can open it.
        return dir + "blocks.fnt";
    }
};

TEST_F(TextGlTest, ArialIsServedByAMetricCompatibleInstalledFont) {
    // This needs Liberation Sans installed on the machine that runs the tests.
    const std::string path = engine::FontCache::getInstance()->fontPathFor("Arial");
    EXPECT_NE(path.find("LiberationSans-Regular.ttf"), std::string::npos) << path;
    EXPECT_FALSE(engine::FontCache::getInstance()->fontPathFor("No Such Font").empty()) << "unknown names fall back";
}

TEST_F(TextGlTest, TrueTypeLabelIsAsLargeAsItsTextAndDrawsInItsColour) {
    engine::LabelTTF* label = engine::LabelTTF::create("Hi", "Arial", 20);
    ASSERT_NE(label, nullptr);
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 10);
    EXPECT_EQ(size.height, engine::FontCache::getInstance()->lineHeight("Arial", 20));
    // Two words and a space must be more than twice as wide as one word.
    label->setString("Hi Hi");
    EXPECT_GT(label->getContentSize().width, size.width * 2);

    label->setColor(Color3B(255, 0, 0));
    label->setPosition(Point(32, 32));
    scene_->addChild(label);
    frame();
    const int lit = litPixels();
    EXPECT_GT(lit, 20);
    const engine::Image image = engine::Renderer::getInstance()->readPixels(0, 0, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The mask keeps green and blue. Edge pixels may be a darker red, but neither of the
            // other colours may appear.
            EXPECT_EQ(image.pixelAt(x, y) & 0x00ffff00u, 0u) << "only red shows at " << x << "," << y;
        }
    }

    label->setString("");
    frame();
    EXPECT_EQ(litPixels(), 0);
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
}

TEST_F(TextGlTest, FillColourTintsTheGlyphsThemselves) {
    engine::LabelTTF* label = engine::LabelTTF::create("MMMM", "Arial", 24);
    label->setFontFillColor(Color3B(0, 255, 0));
    label->setPosition(Point(32, 32));
    scene_->addChild(label);
    frame();
    int green = 0;
    const engine::Image image = engine::Renderer::getInstance()->readPixels(0, 0, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t p = image.pixelAt(x, y);
            EXPECT_EQ(p & 0xff00ff00u, 0u) << "only green shows";
            // Only fully covered pixels equal kGreen; those on glyph edges are darker. The wide
            // strokes of a large M leave enough full ones to count.
            green += p == kGreen;
        }
    }
    EXPECT_GT(green, 10);
}

TEST_F(TextGlTest, FixedDimensionsWrapAndAlignTheText) {
    // A height of 0 leaves the height to the text, which cannot fit into a width of 40 on one
    // line.
    engine::LabelTTF* wrapped = engine::LabelTTF::create("one two three four", "Arial", 12, Size(40, 0),
                                                         engine::TextHAlignment::Center);
    const float line = engine::FontCache::getInstance()->lineHeight("Arial", 12);
    EXPECT_EQ(wrapped->getContentSize().width, 40);
    EXPECT_GE(wrapped->getContentSize().height, 2 * line);
    // With both dimensions fixed the box stays as given, unlike the free label above, which
    // shrinks to 0 x 0 when emptied.
    engine::LabelTTF* boxed = engine::LabelTTF::create("", "Arial", 12, Size(30, 20), engine::TextHAlignment::Left);
    EXPECT_EQ(boxed->getContentSize(), Size(30, 20)) << "an empty label keeps its dimensions";
}

TEST_F(TextGlTest, BitmapFontLabelPlacesGlyphsWithAdvanceKerningAndLines) {
    engine::LabelBMFont* label = engine::LabelBMFont::create("AB\nA", writeBitmapFont());
    ASSERT_NE(label, nullptr);
    // The wider line sets the width: A advances 5, kerning takes 1 and B advances 5, giving 9. Two
    // lines of 8 give the height of 16.
    EXPECT_EQ(label->getContentSize(), Size(9, 16));
    // With the anchor at the lower left corner, the glyph positions below are simply the label's
    // position plus their offsets.
    label->setAnchorPoint(Point(0, 0));
    label->setPosition(Point(10, 10));
    scene_->addChild(label);
    frame();
    // First line: A at x 10..13, B kerned to 14..17, both at y 20..25.
    EXPECT_EQ(pixel(11, 22), kRed);
    EXPECT_EQ(pixel(15, 22), kGreen);
    EXPECT_EQ(pixel(18, 22), kBlack);
    // Second line: A at y 12..17.
    EXPECT_EQ(pixel(11, 13), kRed);
    EXPECT_EQ(pixel(15, 13), kBlack);

    // The second line is 5 wide in a label of 9, so aligning it right moves its A by 4, from x
    // 10..13 to 14..17.
    label->setAlignment(engine::TextHAlignment::Right);
    frame();
    EXPECT_EQ(pixel(15, 13), kRed) << "the short line moves to the right edge";
    EXPECT_EQ(pixel(11, 13), kBlack);

    label->setString("A A");
    // The advances 5, 3 and 5 add up to 13.
    EXPECT_EQ(label->getContentSize(), Size(13, 8)) << "a space takes its advance only";
    // One child for each visible glyph: the space has none, and those of the former text are gone.
    EXPECT_EQ(label->getChildrenCount(), 2u);
    EXPECT_EQ(engine::LabelBMFont::create("A", ::testing::TempDir() + "missing.fnt"), nullptr);
}

class Vetoing : public engine::TextFieldDelegate {
public:
    // Returning true refuses the text. Only a single digit is refused, and only once the flag is
    // set; longer input passes even if it contains digits.
    bool onTextFieldInsertText(engine::TextFieldTTF*, const char* text, std::size_t length) override {
        return refuseDigits && length == 1 && text[0] >= '0' && text[0] <= '9';
    }
    bool refuseDigits = false;
};

TEST_F(TextGlTest, TextFieldTakesKeyboardInputOnlyWhileAttached) {
    engine::TextFieldTTF* field = engine::TextFieldTTF::create("name", "Arial", 14);
    engine::IMEDispatcher* ime = engine::IMEDispatcher::getInstance();
    std::vector<bool> keyboard;
    ime->setKeyboardHandler([&](bool open) { keyboard.push_back(open); });
    Vetoing delegate;
    field->setDelegate(&delegate);

    ime->dispatchInsertText("x", 1);
    EXPECT_EQ(field->getString(), "") << "not attached yet";
    EXPECT_GT(field->getContentSize().width, 0) << "the placeholder shows";
    // The qualified call reads the colour held by the Sprite base, which is the placeholder's
    // while the field is empty.
    EXPECT_EQ(field->Sprite::getColor(), field->getColorSpaceHolder());

    ASSERT_TRUE(field->attachWithIME());
    // The length counts bytes: one for "h" and two for the UTF-8 encoded e with an acute accent.
    ime->dispatchInsertText("h\xc3\xa9", 3);
    delegate.refuseDigits = true;
    ime->dispatchInsertText("7", 1);
    EXPECT_EQ(field->getString(), "h\xc3\xa9");
    // Both bytes of the accented letter must go. Removing only the last would leave a broken UTF-8
    // sequence in the string.
    ime->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "h") << "one character goes, not one byte";
    EXPECT_EQ(ime->getContentText(), "h");
    ime->dispatchInsertText("\n", 1);
    EXPECT_FALSE(field->isAttachedWithIME()) << "return closes the keyboard";
    // The keyboard is told to open once on attaching and to close once on return; the refused
    // digit and the deletion cause no further calls.
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
    // The handler refers to the local keyboard list and the dispatcher is shared, so it is removed
    // before that list goes out of scope.
    ime->setKeyboardHandler(nullptr);
}

}  // namespace
