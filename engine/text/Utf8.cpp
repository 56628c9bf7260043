/*
 * Turns UTF-8 bytes into code points in one pass, taking each sequence's length from its lead byte
 * and moving on by a single byte after a failure.
 */
#include "engine/text/Utf8.h"

namespace engine {

std::vector<std::uint32_t> decodeUtf8(const std::string& text) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        // Checked before the loop below reads ahead: with extra 2 at i = 3, the text needs at
        // least 6 bytes.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            out.push_back(0xfffd);  // a broken sequence shows as one replacement character
            ++i;
            continue;
        }
        // The mask strips the length bits: E2 82 AC starts as 0x2, then becomes 0x82 and 0x20AC.
        std::uint32_t cp = extra == 0 ? c : c & (0x3f >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) ok = false;
            cp = (cp << 6) | (next & 0x3f);
        }
        if (!ok) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace engine
