#pragma once

class MFAnnouncementData;

// A native client of MFAnnouncementManager: hears every state change and every tap.
class MFAnnouncementManagerDelegate {
public:
    virtual ~MFAnnouncementManagerDelegate() = default;
    virtual void announcementStateChanged(MFAnnouncementData* data, int state) = 0;
    // True asks the manager to hide the tapped banner.
    virtual bool announcementTouched(int tag) = 0;
};
