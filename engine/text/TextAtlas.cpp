/*
 * Packs small text images into a few large shared textures. Each page is divided into horizontal
 * shelves filled from left to right, and released spots become gaps that later texts can reuse.
 * place tries the existing pages, then a new one, and returns an invalid slot when neither works,
 * so callers need a fallback. Each valid slot must be released once, because a page's space is
 * reclaimed as a whole only when its count of live slots reaches zero.
 */
#include "engine/text/TextAtlas.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

// A shelf serves texts from half its height up to its height: little waste, few shelves.
bool shelfSuits(int shelfHeight, int height) {
    return height <= shelfHeight && height * 2 > shelfHeight;
}

}  // namespace

TextAtlas* TextAtlas::getInstance() {
    static TextAtlas* atlas = new TextAtlas();
    return atlas;
}

bool TextAtlas::addPage() {
    if (static_cast<int>(pages_.size()) >= kMaxPages) return false;
    auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
    // Zeroed bytes make the new page fully transparent. It joins pages_ only if its texture could
    // be made.
    const std::size_t bytes = static_cast<std::size_t>(kPageSize) * kPageSize * 4;
    if (!texture->initWithImage(Image(kPageSize, kPageSize, std::vector<std::uint8_t>(bytes, 0)), true)) return false;
    Page page;
    page.texture = texture;
    pages_.push_back(std::move(page));
    return true;
}

bool TextAtlas::placeOnPage(int pageIndex, int width, int height, Slot& slot) {
    Page& page = pages_[static_cast<std::size_t>(pageIndex)];
    // Every successful placement ends here, so liveSlots rises exactly once per slot.
    auto take = [&](int shelfIndex, int x) {
        slot.pageIndex = pageIndex;
        slot.shelf = shelfIndex;
        slot.x = x;
        slot.width = width;
        ++page.liveSlots;
        return true;
    };
    for (std::size_t s = 0; s < page.shelves.size(); ++s) {
        Shelf& shelf = page.shelves[s];
        if (!shelfSuits(shelf.height, height)) continue;
        // Gaps are tried before the shelf's unused end. A text 30 wide in a gap at x 40 of width
        // 100 gets x 40 and leaves a gap at 70 of width 70.
        for (std::size_t g = 0; g < shelf.gaps.size(); ++g) {
            Gap& gap = shelf.gaps[g];
            if (gap.width < width) continue;
            const int x = gap.x;
            gap.x += width;
            gap.width -= width;
            if (gap.width == 0) shelf.gaps.erase(shelf.gaps.begin() + static_cast<std::ptrdiff_t>(g));
            return take(static_cast<int>(s), x);
        }
        if (shelf.nextX + width <= kPageSize) {
            const int x = shelf.nextX;
            shelf.nextX += width;
            return take(static_cast<int>(s), x);
        }
    }
    // No shelf had room, so a new one is opened below the others, exactly as high as this text.
    if (page.nextY + height > kPageSize) return false;
    Shelf shelf;
    shelf.y = page.nextY;
    shelf.height = height;
    shelf.nextX = width;
    page.nextY += height;
    page.shelves.push_back(std::move(shelf));
    return take(static_cast<int>(page.shelves.size()) - 1, 0);
}

TextAtlas::Slot TextAtlas::place(const Image& image) {
    Slot slot;
    if (!image.isValid() || image.getWidth() > kMaxTextWidth || image.getHeight() > kMaxTextHeight) return slot;
    const int width = image.getWidth() + 2 * kPadding;
    const int height = image.getHeight() + 2 * kPadding;
    bool placed = false;
    for (int p = 0; p < static_cast<int>(pages_.size()) && !placed; ++p) placed = placeOnPage(p, width, height, slot);
    if (!placed && addPage()) placed = placeOnPage(static_cast<int>(pages_.size()) - 1, width, height, slot);
    if (!placed) return Slot();
    Page& page = pages_[static_cast<std::size_t>(slot.pageIndex)];
    const Shelf& shelf = page.shelves[static_cast<std::size_t>(slot.shelf)];
    // The whole place, padding and all, so nothing of an earlier text shows around this one.
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(width) * shelf.height * 4, 0);
    const std::vector<std::uint8_t>& source = image.getData();
    const std::size_t row = static_cast<std::size_t>(image.getWidth()) * 4;
    for (int y = 0; y < image.getHeight(); ++y) {
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    padded.begin() + static_cast<std::ptrdiff_t>(((y + kPadding) * width + kPadding) * 4));
    }
    page.texture->updateRegion(slot.x, shelf.y, width, shelf.height, padded);
    slot.page = page.texture;
    // The drawn rectangle leaves out the padding, while slot.x and slot.width include it, so that
    // release gives back the whole width.
    slot.rect = Rect(static_cast<float>(slot.x + kPadding), static_cast<float>(shelf.y + kPadding),
                     static_cast<float>(image.getWidth()), static_cast<float>(image.getHeight()));
    return slot;
}

void TextAtlas::release(Slot& slot) {
    if (!slot.isValid() || slot.pageIndex < 0 || slot.pageIndex >= static_cast<int>(pages_.size())) {
        slot = Slot();
        return;
    }
    Page& page = pages_[static_cast<std::size_t>(slot.pageIndex)];
    // An empty page starts over, which also discards its gaps; neighbouring gaps are not merged
    // before that. The page itself stays, so the page indices in other slots remain valid.
    if (--page.liveSlots == 0) {
        page.shelves.clear();
        page.nextY = 0;
    } else {
        page.shelves[static_cast<std::size_t>(slot.shelf)].gaps.push_back(Gap{slot.x, slot.width});
    }
    // Resetting the caller's slot makes a second release of it harmless.
    slot = Slot();
}

}  // namespace engine
