#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Code points of a UTF-8 text; each broken byte sequence becomes one U+FFFD.
std::vector<std::uint32_t> decodeUtf8(const std::string& text);

}  // namespace engine
