/*
 * Turns XML property lists into Dictionary, Array and String objects, and number text in braces
 * into floats. The parser moves one shared position forward through the text: nextTag fetches the
 * next element, parseValue chooses by its name, and parseDict and parseArray call back into
 * parseValue for nested values. Numbers, booleans, dates and data end up as String, so callers
 * convert them. A null means failure and travels up, so one unknown element inside the root fails
 * the whole document.
 */
#include "engine/scene/PropertyList.h"

#include <cstdio>
#include <cstring>

#include "engine/base/Array.h"
#include "engine/base/String.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

class Parser {
public:
    // Keeps a reference, so the text must outlive the parser.
    explicit Parser(const std::string& text) : text_(text) {}

    Ref* parseDocument() {
        std::string tag;
        while (nextTag(tag)) {
            if (tag == "plist") continue;
            return parseValue(tag);
        }
        return nullptr;
    }

private:
    // The next element's name (with a leading '/' for end tags, a trailing '/' for empty
    // ones), skipping declarations, comments and text between tags.
    bool nextTag(std::string& tag) {
        for (;;) {
            const std::size_t open = text_.find('<', pos_);
            if (open == std::string::npos) return false;
            // Comments need their own search for the end, since they may contain '>' themselves.
            if (text_.compare(open, 4, "<!--") == 0) {
                const std::size_t end = text_.find("-->", open);
                if (end == std::string::npos) return false;
                pos_ = end + 3;
                continue;
            }
            const std::size_t close = text_.find('>', open);
            if (close == std::string::npos) return false;
            pos_ = close + 1;
            if (text_[open + 1] == '?' || text_[open + 1] == '!') continue;
            std::string inside = text_.substr(open + 1, close - open - 1);
            const bool empty = !inside.empty() && inside.back() == '/';
            if (empty) inside.pop_back();
            const std::size_t space = inside.find_first_of(" \t\r\n");
            // Attributes are dropped: an element reading plist version="1.0" gives "plist", and
            // "dict /" gives "dict/".
            tag = inside.substr(0, space);
            if (empty) tag += '/';
            return true;
        }
    }

    std::string textUntilEndTag() {
        const std::size_t end = text_.find('<', pos_);
        if (end == std::string::npos) return std::string();
        std::string raw = text_.substr(pos_, end - pos_);
        pos_ = end;
        std::string endTag;
        // Steps over the end tag, so the next nextTag starts at the following element.
        nextTag(endTag);
        return unescape(raw);
    }

    static std::string unescape(const std::string& raw) {
        // One pass, so a decoded '&' is not read again: "&amp;lt;" gives "&lt;", not "<".
        std::string out;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            static const struct {
                const char* entity;
                char c;
            } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool matched = false;
            for (const auto& e : entities) {
                if (raw.compare(i, std::strlen(e.entity), e.entity) == 0) {
                    out += e.c;
                    // One less than the length, as the loop adds one itself.
                    i += std::strlen(e.entity) - 1;
                    matched = true;
                    break;
                }
            }
            // Unknown entities stay as written, the rest being copied by the next rounds.
            if (!matched) out += '&';
        }
        return out;
    }

    Ref* parseValue(const std::string& tag) {
        if (tag == "dict") return parseDict();
        if (tag == "array") return parseArray();
        if (tag == "dict/") return Dictionary::create();
        if (tag == "array/") return Array::create();
        if (tag == "true/") return String::create("true");
        if (tag == "false/") return String::create("false");
        if (tag == "string/") return String::create("");
        if (tag == "string" || tag == "integer" || tag == "real" || tag == "date" || tag == "data") {
            // Text keeps its whitespace, and data is not decoded.
            return String::create(textUntilEndTag());
        }
        return nullptr;
    }

    Ref* parseDict() {
        Dictionary* dict = Dictionary::create();
        std::string tag;
        while (nextTag(tag)) {
            if (tag == "/dict") return dict;
            if (tag != "key") return nullptr;
            const std::string key = textUntilEndTag();
            if (!nextTag(tag)) return nullptr;
            Ref* value = parseValue(tag);
            if (!value) return nullptr;
            dict->setObject(value, key);
        }
        // Text that ends before the end tag is a failure, not a shorter dictionary.
        return nullptr;
    }

    Ref* parseArray() {
        Array* array = Array::create();
        std::string tag;
        while (nextTag(tag)) {
            if (tag == "/array") return array;
            Ref* value = parseValue(tag);
            if (!value) return nullptr;
            array->addObject(value);
        }
        return nullptr;
    }

    const std::string& text_;
    std::size_t pos_ = 0;
};

}  // namespace

Dictionary* PropertyList::dictionaryFromText(const std::string& text) {
    Parser parser(text);
    // Also null when the root is an array or a plain value.
    return dynamic_cast<Dictionary*>(parser.parseDocument());
}

Dictionary* PropertyList::dictionaryFromFile(const std::string& path) {
    std::string text;
    FileUtils* files = FileUtils::getInstance();
    if (!files->getFileData(files->fullPathForFilename(path), text)) return nullptr;
    return dictionaryFromText(text);
}

bool PropertyList::parseRect(const std::string& text, float out[4]) {
    // Spaces in the pattern match any amount of whitespace, even none, so "{{2,3},{40,50}}" gives
    // 2, 3, 40, 50. With "{{2,3}}" only two numbers are read: the result is false, yet out[0] and
    // out[1] are already overwritten.
    return std::sscanf(text.c_str(), " { { %f , %f } , { %f , %f } }", &out[0], &out[1], &out[2], &out[3]) == 4;
}

bool PropertyList::parsePair(const std::string& text, float out[2]) {
    return std::sscanf(text.c_str(), " { %f , %f }", &out[0], &out[1]) == 2;
}

}  // namespace engine
