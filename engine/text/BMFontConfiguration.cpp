/*
 * Parses text bitmap font descriptions line by line into glyph and kerning tables, and keeps each
 * parsed font in one process-wide dictionary keyed by full path. A request resolves the path,
 * tries the dictionary, and reads and parses the file only on a miss. A failed load is not stored,
 * so the next request for it tries again. Later lookups just read the tables.
 */
#include "engine/text/BMFontConfiguration.h"

#include <cstdlib>
#include <sstream>

#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// key=value pairs of one line; quoted values keep their spaces.
std::map<std::string, std::string> fieldsOf(const std::string& line) {
    std::map<std::string, std::string> fields;
    // Starting at the first space skips the line's tag; a line without a space yields no fields.
    std::size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        const std::string key = line.substr(i, eq - i);
        std::size_t end;
        std::string value;
        if (eq + 1 < line.size() && line[eq + 1] == '"') {
            end = line.find('"', eq + 2);
            if (end == std::string::npos) end = line.size();
            value = line.substr(eq + 2, end - eq - 2);
            // Steps past the closing quote. When the quote is missing, end goes beyond the line's
            // size and the loop condition stops the scan.
            ++end;
        } else {
            end = line.find(' ', eq + 1);
            if (end == std::string::npos) end = line.size();
            value = line.substr(eq + 1, end - eq - 1);
        }
        fields[key] = value;
        i = end;
    }
    return fields;
}

float number(const std::map<std::string, std::string>& fields, const char* key) {
    // A missing key reads as 0, and so does a value that does not start with a number.
    const auto it = fields.find(key);
    return it == fields.end() ? 0.0f : static_cast<float>(std::atof(it->second.c_str()));
}

Dictionary& configurations() {
    static auto* cache = new Dictionary();
    return *cache;
}

}  // namespace

BMFontConfiguration* BMFontConfiguration::configurationForFile(const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(fntFile);
    if (auto* cached = dynamic_cast<BMFontConfiguration*>(configurations().objectForKey(full))) return cached;
    std::string text;
    if (!files->getFileData(full, text)) {
        log(LogSeverity::Error, "Cannot read bitmap font %s", fntFile.c_str());
        return nullptr;
    }
    // The slash stays in the directory, so "fonts/a.fnt" gives "fonts/" and a page file "a.png"
    // becomes "fonts/a.png".
    const std::size_t slash = full.rfind('/');
    auto config = RefPtr<BMFontConfiguration>::adopt(new BMFontConfiguration());
    if (!config->initWithText(text, slash == std::string::npos ? std::string() : full.substr(0, slash + 1))) {
        log(LogSeverity::Error, "Not a bitmap font: %s", fntFile.c_str());
        return nullptr;
    }
    // The local RefPtr drops its reference on return, so the raw pointer handed out relies on the
    // one held by the cache.
    configurations().setObject(config.get(), full);
    return config.get();
}

bool BMFontConfiguration::initWithText(const std::string& text, const std::string& directory) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Files with CRLF line ends leave a carriage return that would otherwise end up in the
        // last unquoted value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto fields = fieldsOf(line);
        // Tags are compared with their trailing space, so a "chars " line is not taken for a "char
        // " line.
        if (line.compare(0, 7, "common ") == 0) {
            lineHeight_ = number(fields, "lineHeight");
        } else if (line.compare(0, 5, "page ") == 0 && number(fields, "id") == 0) {
            const auto file = fields.find("file");
            if (file != fields.end()) pagePath_ = directory + file->second;
        } else if (line.compare(0, 5, "char ") == 0) {
            Glyph glyph;
            glyph.rect = Rect(number(fields, "x"), number(fields, "y"), number(fields, "width"),
                              number(fields, "height"));
            glyph.xOffset = number(fields, "xoffset");
            glyph.yOffset = number(fields, "yoffset");
            glyph.xAdvance = number(fields, "xadvance");
            // A repeated id replaces the earlier glyph.
            glyphs_[static_cast<std::uint32_t>(number(fields, "id"))] = glyph;
        } else if (line.compare(0, 8, "kerning ") == 0) {
            kernings_[{static_cast<std::uint32_t>(number(fields, "first")),
                       static_cast<std::uint32_t>(number(fields, "second"))}] = number(fields, "amount");
        }
    }
    // A page and at least one glyph are required; a missing line height is accepted and stays 0.
    return !pagePath_.empty() && !glyphs_.empty();
}

const BMFontConfiguration::Glyph* BMFontConfiguration::glyphFor(std::uint32_t codepoint) const {
    // The pointer handed out leads into the map, so it is good only while this configuration
    // lives.
    const auto it = glyphs_.find(codepoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BMFontConfiguration::kerning(std::uint32_t first, std::uint32_t second) const {
    // Order matters: the pair (A, V) is a different entry from (V, A).
    const auto it = kernings_.find({first, second});
    return it == kernings_.end() ? 0.0f : it->second;
}

}  // namespace engine
