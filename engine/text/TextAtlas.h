#pragma once

#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/Geometry.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Rendered texts that are small enough share a few large textures, so the labels of a screen
// can be drawn in one call whatever their fonts. Space is handed out in shelves of similar
// height; a freed place is used again by a text that fits it, and a page with no text left on
// it starts afresh. Texts too large for a page, or beyond the pages there may be, are not placed.
class TextAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPages = 4;
    static constexpr int kMaxTextWidth = 512;
    static constexpr int kMaxTextHeight = 128;
    // Transparent texels around each text, so filtering never reaches a neighbour.
    static constexpr int kPadding = 2;

    struct Slot {
        RefPtr<Texture2D> page;
        Rect rect;  // the text's texels on the page, y down
        int pageIndex = -1;
        int shelf = -1;
        int x = 0;
        int width = 0;  // the width taken on the shelf, padding included
        bool isValid() const { return page.get() != nullptr; }
    };

    static TextAtlas* getInstance();

    // A place for the image (premultiplied RGBA) on a shared page; an invalid slot when it
    // does not go on one.
    Slot place(const Image& image);
    void release(Slot& slot);
    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    struct Gap {
        int x, width;
    };
    struct Shelf {
        int y, height;
        int nextX = 0;
        std::vector<Gap> gaps;  // freed places, used again first
    };
    struct Page {
        RefPtr<Texture2D> texture;
        std::vector<Shelf> shelves;
        int nextY = 0;
        int liveSlots = 0;
    };

    TextAtlas() = default;
    bool placeOnPage(int pageIndex, int width, int height, Slot& slot);
    bool addPage();

    std::vector<Page> pages_;
};

}  // namespace engine
