/*
 * Finds a font file for a name, opens it with FreeType and draws UTF-8 text into a four-channel
 * image. lineHeight and renderText both go through fontPathFor and faceFor and then set the pixel
 * size. Faces are shared between calls and remember their last size, so it must be set again
 * before anything is measured or drawn. renderText first lays the text out into lines, derives the
 * image size from them, and then copies the glyphs in.
 */
#include "engine/text/FontCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/Utf8.h"

namespace engine {

namespace {

// Limit in pixels for each side of a rendered image; renderText clips what falls outside.
constexpr int kMaxTextureSide = 4096;
const char* const kLiberationDir = "/usr/share/fonts/truetype/liberation/";
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool fileExists(const std::string& path) {
    return !path.empty() && FileUtils::getInstance()->isFileExist(path);
}

// The comparison is case-sensitive, and a name that consists only of the ending does not count.
bool isFontFile(const std::string& path) {
    for (const char* ending : {".ttf", ".ttc", ".otf"}) {
        const std::size_t n = std::char_traits<char>::length(ending);
        if (path.size() > n && path.compare(path.size() - n, n, ending) == 0) return true;
    }
    return false;
}

// width is the sum of the advances of chars in whole pixels, so both must change together.
struct Line {
    std::vector<std::uint32_t> chars;
    int width = 0;
};

// FreeType gives advances in 1/64 pixel, so the shift keeps whole pixels: 600 becomes 9. A
// character that fails to load counts 0, matching renderText, which skips it without moving the
// pen.
int advanceOf(FT_Face face, std::uint32_t cp) {
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) return 0;
    return static_cast<int>(face->glyph->advance.x >> 6);
}

int widthOf(FT_Face face, const std::vector<std::uint32_t>& chars) {
    int width = 0;
    for (std::uint32_t cp : chars) width += advanceOf(face, cp);
    return width;
}

// Splits at line feeds and, with a width limit, between words (a word longer than the
// limit is broken between characters).
std::vector<Line> layoutLines(FT_Face face, const std::vector<std::uint32_t>& text, int maxWidth) {
    // There is at least one line, even for empty text, and a final line feed adds an empty one.
    std::vector<Line> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint32_t cp = text[i];
        if (cp == '\n') {
            lines.emplace_back();
            continue;
        }
        Line& line = lines.back();
        const int advance = advanceOf(face, cp);
        // A line must hold something before it breaks, so a character wider than the limit still
        // gets placed. A space may overhang, leaving the break to the next character. With a limit
        // of 50 and advances of 10, "abc def" overflows at "e": "abc" stays with width 30 and "d"
        // moves on, to be joined by "e".
        if (maxWidth > 0 && line.width + advance > maxWidth && !line.chars.empty() && cp != ' ') {
            auto space = std::find(line.chars.rbegin(), line.chars.rend(), static_cast<std::uint32_t>(' '));
            Line next;
            if (space != line.chars.rend()) {
                // base() points just behind the space found, so the word after it moves to the
                // next line and cut - 1, the space itself, is dropped.
                const auto cut = space.base();
                next.chars.assign(cut, line.chars.end());
                line.chars.erase(cut - 1, line.chars.end());
                line.width = widthOf(face, line.chars);
                next.width = widthOf(face, next.chars);
            }
            // Growing the vector may move its elements, so the reference line must not be used
            // after this; the code below calls back() again.
            lines.push_back(std::move(next));
        }
        lines.back().chars.push_back(cp);
        lines.back().width += advance;
    }
    return lines;
}

}  // namespace

FontCache* FontCache::getInstance() {
    static FontCache* cache = new FontCache();
    return cache;
}

FontCache::FontCache() {
    FT_Library library = nullptr;
    // After a failed start library_ stays null, and faceFor then returns null for every path.
    if (FT_Init_FreeType(&library) != 0) {
        log(LogSeverity::Error, "FreeType could not start");
    }
    library_ = library;
    const std::string liberation = kLiberationDir;
    for (const char* name : {"Arial", "ArialMT", "Helvetica", "sans-serif"}) {
        systemFonts_[name] = liberation + "LiberationSans-Regular.ttf";
    }
    for (const char* name : {"Arial-BoldMT", "Arial Bold", "Arial-Bold", "Helvetica-Bold"}) {
        systemFonts_[name] = liberation + "LiberationSans-Bold.ttf";
    }
    systemFonts_["Courier"] = liberation + "LiberationMono-Regular.ttf";
    systemFonts_["Times New Roman"] = liberation + "LiberationSerif-Regular.ttf";
    // The fallback is chosen once, here. Whether the DejaVu file exists is checked only when
    // fontPathFor needs it.
    fallback_ = fileExists(liberation + "LiberationSans-Regular.ttf") ? liberation + "LiberationSans-Regular.ttf"
                                                                      : std::string(kDejaVuSans);
}

void FontCache::addSystemFont(const std::string& name, const std::string& path) {
    systemFonts_[name] = path;
}

// Files reachable through FileUtils win over the system table, and the fallback comes last.
// "Title" is tried as "Title", "Title.ttf" and "fonts/Title.ttf". An empty result means no font
// was found, which faceFor turns into null.
std::string FontCache::fontPathFor(const std::string& fontName) const {
    FileUtils* files = FileUtils::getInstance();
    for (const std::string& candidate : {fontName, fontName + ".ttf", "fonts/" + fontName + ".ttf"}) {
        const std::string full = files->fullPathForFilename(candidate);
        if (isFontFile(full) && fileExists(full)) return full;
    }
    const auto system = systemFonts_.find(fontName);
    if (system != systemFonts_.end() && fileExists(system->second)) return system->second;
    return fileExists(fallback_) ? fallback_ : std::string();
}

void* FontCache::faceFor(const std::string& path) {
    if (path.empty() || !library_) return nullptr;
    const auto it = faces_.find(path);
    if (it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &face) != 0) {
        log(LogSeverity::Error, "Cannot open font %s", path.c_str());
        face = nullptr;
    }
    // A failure is stored as null too, so a bad file is logged once and not opened again.
    faces_[path] = face;
    return face;
}

float FontCache::lineHeight(const std::string& fontName, float fontSize) {
    auto face = static_cast<FT_Face>(faceFor(fontPathFor(fontName)));
    if (!face || fontSize <= 0) return 0.0f;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(fontSize)));
    return static_cast<float>(face->size->metrics.height >> 6);
}

Image FontCache::renderText(const std::string& utf8, const TextLayout& layout) {
    auto face = static_cast<FT_Face>(faceFor(fontPathFor(layout.fontName)));
    if (!face || utf8.empty() || layout.fontSize <= 0) return Image();
    // The size is rounded but kept at 1 or more, so 0.3 still gives 1 pixel. A width of 0 tells
    // FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1L, std::lround(layout.fontSize))));
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = std::max(1, static_cast<int>(face->size->metrics.height >> 6));
    // A width of 0 means no wrapping, and the image then becomes as wide as its longest line.
    const int maxWidth = static_cast<int>(layout.dimensions.width);
    const std::vector<Line> lines = layoutLines(face, decodeUtf8(utf8), maxWidth);

    int textWidth = 0;
    for (const Line& line : lines) textWidth = std::max(textWidth, line.width);
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    // Given dimensions decide the image size even when the text needs more or less room.
    const int width = std::min(kMaxTextureSide, maxWidth > 0 ? maxWidth : std::max(1, textWidth));
    const int height = std::min(kMaxTextureSide, layout.dimensions.height > 0
                                                     ? static_cast<int>(layout.dimensions.height)
                                                     : std::max(1, textHeight));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);

    // top becomes negative when the text is taller than the image: height 40 and text height 60
    // give -10 when centred, so both ends are cut equally.
    int top = 0;
    if (layout.vAlignment == TextVAlignment::Center) top = (height - textHeight) / 2;
    if (layout.vAlignment == TextVAlignment::Bottom) top = height - textHeight;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        int pen = 0;
        if (layout.hAlignment == TextHAlignment::Center) pen = (width - line.width) / 2;
        if (layout.hAlignment == TextHAlignment::Right) pen = width - line.width;
        // Image rows count downwards, so the baseline lies one ascender below the line's top: for
        // the second line with top 0, line height 20 and ascender 15 it is row 35.
        const int baseline = top + static_cast<int>(l) * lineHeight + ascender;
        for (std::uint32_t cp : line.chars) {
            if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot glyph = face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            for (unsigned int row = 0; row < bitmap.rows; ++row) {
                // bitmap_top counts upwards from the baseline and is therefore subtracted. The
                // range checks on y and x keep the index into pixels valid.
                const int y = baseline - glyph->bitmap_top + static_cast<int>(row);
                if (y < 0 || y >= height) continue;
                for (unsigned int col = 0; col < bitmap.width; ++col) {
                    const int x = pen + glyph->bitmap_left + static_cast<int>(col);
                    if (x < 0 || x >= width) continue;
                    // pitch is the distance in bytes between bitmap rows, which may be more than
                    // the width.
                    const std::uint8_t value = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
                    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
                    // Taking the larger value keeps a glyph's empty pixels from erasing a
                    // neighbour it overlaps. Equal channels make white text premultiplied by its
                    // coverage, ready to be tinted by a sprite's colour.
                    const std::uint8_t a = std::max(p[3], value);
                    p[0] = p[1] = p[2] = p[3] = a;
                }
            }
            // Truncated the same way as in advanceOf, so that the pen keeps to the width used for
            // wrapping and alignment.
            pen += static_cast<int>(glyph->advance.x >> 6);
        }
    }
    return Image(width, height, std::move(pixels));
}

}  // namespace engine
