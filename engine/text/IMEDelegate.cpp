/*
 * Registers each delegate with the shared IMEDispatcher for as long as it exists and forwards
 * attach and detach requests there, so the attached state is kept in the dispatcher alone.
 */
#include "engine/text/IMEDelegate.h"

#include "engine/text/IMEDispatcher.h"

namespace engine {

IMEDelegate::IMEDelegate() {
    IMEDispatcher::getInstance()->addDelegate(this);
}

IMEDelegate::~IMEDelegate() {
    IMEDispatcher::getInstance()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::getInstance()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::getInstance()->detachDelegateWithIME(this);
}

bool IMEDelegate::isAttachedWithIME() const {
    return IMEDispatcher::getInstance()->getAttachedDelegate() == this;
}

}  // namespace engine
