#include "mflib/MFHttpClientManager.h"

#include "engine/base/String.h"
#include "mflib/MFHttpClientScheduleOnce.h"
#include "mflib/MFLog.h"

MFHttpClientManager* MFHttpClientManager::sharedManager() {
    static MFHttpClientManager* manager = new MFHttpClientManager();
    return manager;
}

MFHttpClientManager::MFHttpClientManager() : taskList_(engine::Array::create()) {
    taskList_->retain();
}

MFHttpClientManager::~MFHttpClientManager() {
    if (taskList_) taskList_->release();
}

void MFHttpClientManager::setTaskList(engine::Array* taskList) {
    if (taskList == taskList_) return;
    if (taskList) taskList->retain();
    if (taskList_) taskList_->release();
    taskList_ = taskList;
}

void MFHttpClientManager::addClient(MFHttpClient* client) {
    if (client && taskList_) taskList_->addObject(client);
}

MFHttpClient* MFHttpClientManager::getClientForRequestID(int requestID) const {
    if (!taskList_) return nullptr;
    for (engine::Ref* entry : *taskList_) {
        // The cast is unchecked, so a list given to setTaskList() may hold nothing but
        // MFHttpClient objects.
        auto* client = static_cast<MFHttpClient*>(entry);
        if (!client) break;
        if (client->getRequestID() == requestID) return client;
    }
    return nullptr;
}

void MFHttpClientManager::removeClient(int requestID) {
    MFHttpClient* client = getClientForRequestID(requestID);
    if (!client) return;
    // The list may hold the last reference, and the caller may be a method of this very client, so
    // it is kept until the autorelease takes effect.
    client->retain();
    taskList_->removeObject(client);
    client->autorelease();
}

void MFHttpClientManager::onCompleteAndroidRequest(int requestID, int err, int responseCode, int responseLength,
                                                   const std::string& response, engine::Dictionary* headers) {
    MFHttpClient* client = getClientForRequestID(requestID);
    if (!client) {
        MFLog(kLogWarning, __FILE__, __LINE__, "client not found with msg_id=%d", requestID);
        return;
    }
    client->setResponsePayload(MFHttpResponse::create(requestID, err, responseCode, responseLength, response, headers));
    // The task list keeps the client alive until the scheduled call has run.
    scheduleHttpCompletion(schedule_selector(MFHttpClient::androidImplementationDidFinish), client);
}

void MFHttpClientManager::onCompleteAndroidRequest(int requestID, int err, int responseCode, int responseLength,
                                                   const std::string& response, const HeaderList& headers) {
    auto* dictionary = engine::Dictionary::create();
    // Headers travel between threads as plain strings; the engine objects are made only here.
    for (const auto& [name, value] : headers) dictionary->setObject(engine::String::create(value), name);
    onCompleteAndroidRequest(requestID, err, responseCode, responseLength, response, dictionary);
}
