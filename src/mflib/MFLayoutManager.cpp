/*
 * Creates the layout object at the first call and never deletes it.
 */
#include "mflib/MFLayoutManager.h"

MFLayoutManager* MFLayoutManager::sharedManager() {
    static MFLayoutManager* instance = new MFLayoutManager();
    return instance;
}
