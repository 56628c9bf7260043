#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Array;

// A map from string keys, or from integer keys, to engine objects; it retains its values.
// Keys keep ascending order, so walks are deterministic.
class Dictionary : public Ref {
public:
    static Dictionary* create();  // autoreleased
    ~Dictionary() override;

    Ref* objectForKey(std::string_view key) const;  // null when absent; looks up without a copy of the key
    Ref* objectForKey(std::int64_t key) const;
    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, std::int64_t key);
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(std::int64_t key);
    void removeAllObjects();

    std::size_t count() const { return stringKeyed_.size() + intKeyed_.size(); }
    std::vector<std::string> allStringKeys() const;
    std::vector<std::int64_t> allIntKeys() const;
    const std::map<std::string, Ref*, std::less<>>& stringEntries() const { return stringKeyed_; }

    // Convenience for text values stored as engine strings; empty when absent or not a string.
    std::string stringForKey(const std::string& key) const;

private:
    std::map<std::string, Ref*, std::less<>> stringKeyed_;
    std::map<std::int64_t, Ref*> intKeyed_;
};

}  // namespace engine
