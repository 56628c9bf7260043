#include "mflib/MFHttpClient.h"

#include <new>

#include "mflib/MFHttpClientManager.h"
#include "mflib/MFLog.h"
#include "mflib/MFStringUtils.h"

namespace {

int gRequestID = 1000;

// The platform's sender, installed at start; without one a request fails at once.
MFHttpClient::RequestSender& defaultRequestSender() {
    static MFHttpClient::RequestSender sender;
    return sender;
}

MFHttpClient::RequestSender& requestSender() {
    static MFHttpClient::RequestSender sender;
    return sender;
}

}  // namespace

int newRequestID() {
    return ++gRequestID;
}

void MFHttpClient::setRequestSender(RequestSender sender) {
    requestSender() = sender ? std::move(sender) : defaultRequestSender();
}

void MFHttpClient::setDefaultRequestSender(RequestSender sender) {
    defaultRequestSender() = std::move(sender);
    requestSender() = defaultRequestSender();
}

MFHttpClient* MFHttpClient::create(int tag) {
    auto* client = new (std::nothrow) MFHttpClient();
    if (!client) {
        MFLog(kLogError, __FILE__, __LINE__, "Could not create MFHttpClient");
        return nullptr;
    }
    if (!client->init(tag)) {
        MFLog(kLogError, __FILE__, __LINE__, "Could not init MFHttpClient");
        client->release();
        return nullptr;
    }
    client->autorelease();
    return client;
}

bool MFHttpClient::init(int tag) {
    tag_ = tag;
    requestID_ = newRequestID();
    return true;
}

MFHttpClient::~MFHttpClient() {
    if (userInfo_) userInfo_->release();
    if (responsePayload_) responsePayload_->release();
}

void MFHttpClient::setUserInfo(engine::Ref* userInfo) {
    if (userInfo == userInfo_) return;
    // Retain before release, in case the old object holds the last other reference to the new one.
    if (userInfo) userInfo->retain();
    if (userInfo_) userInfo_->release();
    userInfo_ = userInfo;
}

void MFHttpClient::setResponsePayload(MFHttpResponse* payload) {
    if (payload == responsePayload_) return;
    if (payload) payload->retain();
    if (responsePayload_) responsePayload_->release();
    responsePayload_ = payload;
}

int MFHttpClient::requestURL(const std::string& url, const std::string& params, const std::string& path, bool useGet,
                             bool toFile) {
    url_ = url;
    toFile_ = toFile;
    MFHttpClientManager::sharedManager()->addClient(this);
    const RequestSender& sender = requestSender();
    if (!sender) {
        MFLog(kLogError, __FILE__, __LINE__, "No HTTP request sender installed");
        return 0;
    }
    return sender(requestID_, url, params, path, useGet, toFile, preserveBody_);
}

int MFHttpClient::requestURL(const std::string& url, const std::map<std::string, std::string>* params, bool useGet,
                             bool toFile) {
    return requestURL(url, params ? toQueryString(*params) : std::string(), std::string(), useGet, toFile);
}

const char* MFHttpClient::descriptionForRequestError(int code) {
    switch (code) {
        case 0: return "kErr_NoErr";
        case -1: return "kErr_InternalErr";
        case -2: return "kErr_HTTPResponseErr";
        case -3: return "kErr_ConnectionErr";
        case -4: return "kErr_InvalidResponse";
        case -5: return "kErr_CantCreateRequestParams";
        case -100: return "kErr_TaskCreationException";
        case -101: return "kErr_FileStorageError";
        default: return "Unknown";
    }
}

void MFHttpClient::androidImplementationDidFinish(float) {
    MFHttpResponse* payload = responsePayload_;
    if (!payload) {
        MFLog(kLogError, __FILE__, __LINE__, "No response payload in MFHttpClient::androidImplementationDidFinish");
        return;
    }
    const int requestID = payload->getMsgID();
    const int err = payload->getErr();
    if (delegate) {
        if (err == 0) {
            statusCode_ = payload->getResponseCode();
            responseData_ = payload->getResponse();
        }
        responseLength_ = payload->getResponseLength();
        delegate->mfHttpClientDidFinish(this, err);
    }
    MFHttpClientManager::sharedManager()->removeClient(requestID);
}
