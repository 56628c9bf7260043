#include "mflib/MFHttpClientCompletion.h"

#include "mflib/MFHttpClientScheduleOnce.h"

MFHttpClientCompletion::MFHttpClientCompletion(int requestID, int err, int responseCode, int responseLength,
                                               std::string response, MFHttpClientManager::HeaderList headers)
    : requestID_(requestID),
      err_(err),
      responseCode_(responseCode),
      responseLength_(responseLength),
      response_(std::move(response)),
      headers_(std::move(headers)) {}

void MFHttpClientCompletion::post() {
    scheduleHttpCompletion(schedule_selector(MFHttpClientCompletion::execute), this);
}

void MFHttpClientCompletion::execute(float) {
    // Handed to the frame's pool before the work: work that throws still lets the command go.
    autorelease();
    MFHttpClientManager::sharedManager()->onCompleteAndroidRequest(requestID_, err_, responseCode_, responseLength_,
                                                                   response_, headers_);
}
