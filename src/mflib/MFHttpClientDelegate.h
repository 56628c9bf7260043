#pragma once

class MFHttpClient;

// Receives the completion of an HTTP request, on the engine thread.
class MFHttpClientDelegate {
public:
    virtual void mfHttpClientDidFinish(MFHttpClient* client, int errorCode) = 0;
    virtual ~MFHttpClientDelegate() = default;
};
