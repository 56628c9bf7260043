#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <json/json.h>

namespace localserver {

// The event-log collector: keeps every record posted to it, in arrival order.
class EventCollector {
public:
    using Record = std::map<std::string, std::string>;

    void add(Record record);
    size_t count() const;
    // Records from index `from` on, as a JSON array of objects.
    Json::Value list(size_t from) const;

private:
    mutable std::mutex mutex_;
    std::vector<Record> records_;
};

}  // namespace localserver
