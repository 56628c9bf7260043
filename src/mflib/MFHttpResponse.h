#pragma once

#include <string>

#include "engine/base/Dictionary.h"

// One completion of an HTTP request as the Java side reported it.
class MFHttpResponse : public engine::Ref {
public:
    // Autoreleased; the headers (may be null) are retained.
    static MFHttpResponse* create(int msgID, int err, int responseCode, int responseLength, const std::string& response,
                                  engine::Dictionary* headers);
    ~MFHttpResponse() override;

    virtual int getMsgID() const { return msgID_; }
    virtual void setMsgID(int msgID) { msgID_ = msgID; }
    virtual int getErr() const { return err_; }
    virtual void setErr(int err) { err_ = err; }
    virtual int getResponseCode() const { return responseCode_; }
    virtual void setResponseCode(int code) { responseCode_ = code; }
    virtual int getResponseLength() const { return responseLength_; }
    virtual void setResponseLength(int length) { responseLength_ = length; }
    virtual const std::string& getResponse() const { return response_; }
    virtual void setResponse(const std::string& response) { response_ = response; }
    // Borrowed: a caller that keeps the dictionary beyond this response has to retain it.
    virtual engine::Dictionary* getHeaders() const { return headers_; }
    virtual void setHeaders(engine::Dictionary* headers);

private:
    // Private, so that objects come from create() and are already autoreleased.
    MFHttpResponse(int msgID, int err, int responseCode, int responseLength, std::string response,
                   engine::Dictionary* headers);

    // The request id, by which the manager finds the client.
    int msgID_;
    int err_;
    int responseCode_;
    int responseLength_;
    std::string response_;
    // Needs its null start, because the constructor goes through setHeaders().
    engine::Dictionary* headers_ = nullptr;
};
