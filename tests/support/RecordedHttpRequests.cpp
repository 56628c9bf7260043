/*
 * Swaps the HTTP client's sender for one that only appends to a list, so a request goes unanswered
 * until a test passes its id to complete(), which hands the answer to the client manager and runs
 * frames.
 */
#include "support/RecordedHttpRequests.h"

#include "engine/core/Director.h"

RecordedHttpRequests::RecordedHttpRequests() {
    // The lambda holds this object's address, so the destructor has to unset the sender.
    MFHttpClient::setRequestSender([this](int id, const std::string& url, const std::string& params,
                                          const std::string& path, bool useGet, bool toFile, bool preserveBody) {
        requests_.push_back(Request{id, url, params, path, useGet, toFile, preserveBody});
        return 1;
    });
}

RecordedHttpRequests::~RecordedHttpRequests() {
    MFHttpClient::setRequestSender(nullptr);
}

void RecordedHttpRequests::complete(int requestID, int err, int status, const std::string& body,
                                    const MFHttpClientManager::HeaderList& headers) {
    MFHttpClientManager::sharedManager()->onCompleteAndroidRequest(requestID, err, status,
                                                                   static_cast<int>(body.size()), body, headers);
    runFrames();
}

void RecordedHttpRequests::runFrames(int count) {
    for (int i = 0; i < count; ++i) engine::Director::getInstance()->mainLoop(0.016f);
}
