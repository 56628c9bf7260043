#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Array.h"
#include "mflib/MFHttpClient.h"

// The requests in flight, in the order they were started; the task list retains each client
// until its completion has been handed to the delegate. Engine thread only.
class MFHttpClientManager : public engine::Ref {
public:
    using HeaderList = std::vector<std::pair<std::string, std::string>>;

    static MFHttpClientManager* sharedManager();

    virtual engine::Array* getTaskList() const { return taskList_; }
    virtual void setTaskList(engine::Array* taskList);

    void addClient(MFHttpClient* client);
    MFHttpClient* getClientForRequestID(int requestID) const;
    // The client stays alive until the end of the current frame.
    void removeClient(int requestID);

    // Routes one completion to its client and schedules the rest of the work.
    void onCompleteAndroidRequest(int requestID, int err, int responseCode, int responseLength,
                                  const std::string& response, engine::Dictionary* headers);
    // The same, building the header dictionary from name/value pairs (a repeated name keeps
    // the later value).
    void onCompleteAndroidRequest(int requestID, int err, int responseCode, int responseLength,
                                  const std::string& response, const HeaderList& headers);

private:
    MFHttpClientManager();
    ~MFHttpClientManager() override;

    engine::Array* taskList_;
};
