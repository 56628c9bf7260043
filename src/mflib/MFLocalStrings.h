#pragma once

#include <libxml/tree.h>

#include <map>
#include <string>

#include "engine/base/Ref.h"

// The user-visible texts of "localizable_strings.xml", looked up by key; a key the file does
// not hold answers itself. Loaded once at start-up; engine thread only.
class MFLocalStrings : public engine::Ref {
public:
    static MFLocalStrings* sharedManager();
    static std::string stringForKey(const std::string& key);

    // Reads and parses the strings file of the app's resources.
    void initialize();
    // Reads and parses `fileName` (a resource name or a full path), replacing what was loaded.
    void initializeWithFile(const std::string& fileName);
    std::string getStringForKey(const std::string& key);
    // The same text, valid until the strings are loaded again when found; `key` itself otherwise.
    const char* getStringForKey(const char* key);

private:
    MFLocalStrings() = default;
    ~MFLocalStrings() override;
    void freeDocument();
    // The cached text of `key`, found in the document on first use; null when there is none.
    const std::string* lookUp(const std::string& key);

    xmlDocPtr document_ = nullptr;
    std::map<std::string, std::string> cache_;
};

std::string _MFLocalizedString(const char* key);
// The scripts' global LB_LOCALSTR(key).
const char* LB_LOCALSTR(const char* key);
