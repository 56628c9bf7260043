#pragma once

#include <string>
#include <vector>

#include "mflib/MFHttpClientManager.h"

// Stands in for the Java side of the HTTP client: records every request the core starts and
// lets a test answer it, then runs the engine frames that deliver the answer.
class RecordedHttpRequests {
public:
    struct Request {
        int requestID;
        std::string url;
        std::string params;
        std::string path;
        bool useGet;
        bool toFile;
        bool preserveBody;
    };

    RecordedHttpRequests();   // installs itself as the request sender
    ~RecordedHttpRequests();  // puts the Java side back

    const std::vector<Request>& requests() const { return requests_; }
    const Request& last() const { return requests_.back(); }
    void clear() { requests_.clear(); }

    // Reports a completion as the Java side would, then runs engine frames until it has
    // reached the client's delegate.
    static void complete(int requestID, int err, int status, const std::string& body,
                         const MFHttpClientManager::HeaderList& headers = {});
    static void runFrames(int count = 2);

private:
    std::vector<Request> requests_;
};
