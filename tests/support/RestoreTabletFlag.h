#pragma once

#include "mflib/MFLayoutManager.h"

// Puts the layout manager's tablet flag back as the test found it.
class RestoreTabletFlag {
public:
    RestoreTabletFlag() : saved_(MFLayoutManager::sharedManager()->isIPad()) {}
    ~RestoreTabletFlag() { MFLayoutManager::sharedManager()->setIsIPad(saved_); }
    RestoreTabletFlag(const RestoreTabletFlag&) = delete;
    RestoreTabletFlag& operator=(const RestoreTabletFlag&) = delete;

private:
    bool saved_;
};
