#include "mflib/MFHttpResponse.h"

MFHttpResponse* MFHttpResponse::create(int msgID, int err, int responseCode, int responseLength,
                                       const std::string& response, engine::Dictionary* headers) {
    auto* result = new MFHttpResponse(msgID, err, responseCode, responseLength, response, headers);
    result->autorelease();
    return result;
}

MFHttpResponse::MFHttpResponse(int msgID, int err, int responseCode, int responseLength, std::string response,
                               engine::Dictionary* headers)
    : msgID_(msgID),
      err_(err),
      responseCode_(responseCode),
      responseLength_(responseLength),
      response_(std::move(response)) {
    setHeaders(headers);
}

MFHttpResponse::~MFHttpResponse() {
    if (headers_) headers_->release();
}

void MFHttpResponse::setHeaders(engine::Dictionary* headers) {
    if (headers == headers_) return;
    // Retained before the old dictionary is released, in case that one holds the last other
    // reference.
    if (headers) headers->retain();
    if (headers_) headers_->release();
    headers_ = headers;
}
