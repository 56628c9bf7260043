#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "mflib/MFHttpClientDelegate.h"
#include "mflib/MFHttpResponse.h"

// One HTTP request, performed by the Java side; the completion comes back on the engine thread
// and goes to the delegate.
class MFHttpClient : public engine::Ref {
public:
    // Autoreleased, with the tag and a fresh request id; null on failure.
    static MFHttpClient* create(int tag);
    ~MFHttpClient() override;

    virtual const std::string& getURL() const { return url_; }
    virtual const std::string& getResponseData() const { return responseData_; }
    virtual int getTag() const { return tag_; }
    virtual void setTag(int tag) { tag_ = tag; }
    virtual int getStatusCode() const { return statusCode_; }
    virtual int getResponseLength() const { return responseLength_; }
    virtual bool getPreserveBody() const { return preserveBody_; }
    virtual void setPreserveBody(bool preserve) { preserveBody_ = preserve; }
    virtual bool getToFile() const { return toFile_; }
    virtual engine::Ref* getUserInfo() const { return userInfo_; }
    virtual void setUserInfo(engine::Ref* userInfo);
    virtual int getRequestID() const { return requestID_; }
    virtual void setRequestID(int requestID) { requestID_ = requestID; }
    virtual MFHttpResponse* getResponsePayload() const { return responsePayload_; }
    virtual void setResponsePayload(MFHttpResponse* payload);

    // Starts the request; returns what the Java side returned (0 when it cannot be reached).
    int requestURL(const std::string& url, const std::string& params, const std::string& path, bool useGet,
                   bool toFile);
    int requestURL(const std::string& url, const std::map<std::string, std::string>* params, bool useGet, bool toFile);

    static const char* descriptionForRequestError(int code);
    // Finishes a completion on the engine thread: fills the answer in and tells the delegate.
    void androidImplementationDidFinish(float dt);

    MFHttpClientDelegate* delegate = nullptr;

    // What hands a request to the platform: the Java side unless a test puts its own in place.
    using RequestSender = std::function<int(int requestID, const std::string& url, const std::string& params,
                                            const std::string& path, bool useGet, bool toFile, bool preserveBody)>;
    // Null puts the platform's sender back.
    static void setRequestSender(RequestSender sender);
    // The platform's sender (the JNI layer's HttpManager call), installed by the shell at start.
    static void setDefaultRequestSender(RequestSender sender);

private:
    MFHttpClient() = default;
    bool init(int tag);

    std::string url_;
    std::string responseData_;
    int tag_ = 0;
    int statusCode_ = 0;
    int responseLength_ = 0;
    bool preserveBody_ = false;
    bool toFile_ = false;
    engine::Ref* userInfo_ = nullptr;
    int requestID_ = 0;
    MFHttpResponse* responsePayload_ = nullptr;
};

// Process-wide request ids; the first is 1001. Engine thread only.
int newRequestID();
