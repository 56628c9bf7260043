/*
 * Parses an XML strings document with libxml2 and answers key lookups from it. Loading keeps the
 * parsed tree; the first lookup of a key scans the root's child elements for a matching name
 * attribute, and the text found goes into a map that serves later lookups. Tree and map are
 * dropped together on each load, so pointers handed out earlier die with them. Before a load, or
 * after a failed one, a lookup falls back to the key itself.
 */
#include "mflib/MFLocalStrings.h"

#include <libxml/parser.h>

#include "engine/platform/FileUtils.h"
#include "mflib/MFLog.h"
#include "mflib/MFStringUtils.h"

namespace {

constexpr const char* kStringsFile = "localizable_strings.xml";

// The text inside an element: its text and CDATA nodes, at any depth. Entity references are
// not followed, so a document cannot make one lookup expand into an unbounded text.
void appendTextContent(const xmlNode* node, std::string& out) {
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            if (child->content) out += reinterpret_cast<const char*>(child->content);
        } else if (child->type == XML_ELEMENT_NODE) {
            appendTextContent(child, out);
        }
    }
}

bool hasNameAttribute(const xmlNode* node, const std::string& key) {
    // libxml2 returns an allocated copy of the attribute, so it has to be released with xmlFree
    // once compared.
    xmlChar* name = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>("name"));
    if (!name) return false;
    const bool matches = key == reinterpret_cast<const char*>(name);
    xmlFree(name);
    return matches;
}

}  // namespace

MFLocalStrings* MFLocalStrings::sharedManager() {
    static MFLocalStrings* instance = new MFLocalStrings();
    return instance;
}

std::string MFLocalStrings::stringForKey(const std::string& key) {
    return sharedManager()->getStringForKey(key);
}

MFLocalStrings::~MFLocalStrings() {
    freeDocument();
}

void MFLocalStrings::freeDocument() {
    if (document_) xmlFreeDoc(document_);
    document_ = nullptr;
    cache_.clear();
}

void MFLocalStrings::initialize() {
    initializeWithFile(kStringsFile);
}

void MFLocalStrings::initializeWithFile(const std::string& fileName) {
    // Dropping the old tree and cache first means that a failed load leaves no strings, not the
    // previous ones.
    freeDocument();
    std::string bytes;
    if (!engine::FileUtils::getInstance()->getFileData(fileName, bytes) || bytes.empty()) {
        MFLog(kLogError, __FILE__, __LINE__, "Strings file=%s was not loaded", fileName.c_str());
        return;
    }
    // Recover from errors as far as possible, but never reach the network and never
    // substitute entities.
    document_ = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "", "utf-8",
                              XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Recovery can yield a document without a root element; that counts as a failure too.
    if (!document_ || !xmlDocGetRootElement(document_)) {
        MFLog(kLogError, __FILE__, __LINE__, "Could not parse XML strings file=%s", fileName.c_str());
        freeDocument();
    }
}

const std::string* MFLocalStrings::lookUp(const std::string& key) {
    if (!document_) return nullptr;
    auto cached = cache_.find(key);
    if (cached != cache_.end()) return &cached->second;
    const xmlNode* root = xmlDocGetRootElement(document_);
    for (const xmlNode* node = root ? root->children : nullptr; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || !hasNameAttribute(node, key)) continue;
        std::string text;
        appendTextContent(node, text);
        // A backslash followed by the letter n in the file becomes a real line break. Map nodes do
        // not move, so the returned address survives later insertions. Misses are not cached: an
        // unknown key scans the root's children each time.
        return &cache_.emplace(key, replaceAll(text, "\\n", "\n")).first->second;
    }
    return nullptr;
}

std::string MFLocalStrings::getStringForKey(const std::string& key) {
    const std::string* text = lookUp(key);
    return text ? *text : key;
}

const char* MFLocalStrings::getStringForKey(const char* key) {
    if (!key) return "";
    const std::string* text = lookUp(key);
    return text ? text->c_str() : key;
}

std::string _MFLocalizedString(const char* key) {
    // A std::string must not be built from a null pointer, so null is looked up as an empty key.
    return MFLocalStrings::stringForKey(key ? key : "");
}

const char* LB_LOCALSTR(const char* key) {
    return MFLocalStrings::sharedManager()->getStringForKey(key);
}
