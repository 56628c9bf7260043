/*
 * Makes empty, autoreleased announcements; whoever keeps one must retain it.
 */
#include "mflib/MFAnnouncementData.h"

MFAnnouncementData* MFAnnouncementData::create() {
    auto* data = new MFAnnouncementData();
    return static_cast<MFAnnouncementData*>(data->autorelease());
}
