/*
 * Queues banners and shows them one at a time in a single reused template node. A banner goes from
 * idle through appearing to showing, then through hiding back to idle; one that is not animated
 * skips appearing and hiding. The banner on screen stays in the queue until hideNotification
 * removes it, and the next one follows on a later scheduler update. Timers, animation ends and
 * taps all drive the same state, which decides what each of them may still do. A template must be
 * set before banners can be added.
 */
#include "mflib/MFAnnouncementManager.h"

#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/ScaleBy.h"
#include "engine/actions/Sequence.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/TextureCache.h"
#include "mflib/MFLog.h"

namespace {

constexpr std::size_t kInitialCapacity = 4;

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

}  // namespace

MFAnnouncementManager* MFAnnouncementManager::instance_ = nullptr;

// The first call creates the manager, with or without a template. Later calls hand over a template
// only while there is none, so a template already in use is not replaced from here.
MFAnnouncementManager* MFAnnouncementManager::systemWithTemplate(MFAnnouncementNode* announcementTemplate) {
    if (!instance_) {
        auto* manager = new MFAnnouncementManager();
        manager->initWithTemplate(announcementTemplate);
        instance_ = manager;  // the process keeps it
    } else if (announcementTemplate && !instance_->getTemplate()) {
        instance_->setTemplate(announcementTemplate);
    }
    // Done on each call, not just the first, so the manager takes the place back if another node
    // was set meanwhile.
    engine::Director::getInstance()->setNotificationNode(instance_);
    return instance_;
}

MFAnnouncementManager* MFAnnouncementManager::sharedManager() {
    return systemWithTemplate(nullptr);
}

MFAnnouncementManager::~MFAnnouncementManager() {
    // Only managers made for a while (never the system's) go away: nothing may call them later.
    engine::TouchDispatcher::getInstance()->removeDelegate(this);
    // Covers both calls the manager may have pending: the hide timer and the next banner's.
    scheduler()->unscheduleAllForTarget(this);
    // The template may outlive the manager, and a sequence still running on it would end by
    // calling into the freed object.
    if (announcementTemplate_) announcementTemplate_->stopAllActions();
}

// The defaults come after the template on purpose: setPositioning and setAnimationType each
// rebuild the animations, which need the template's height.
bool MFAnnouncementManager::initWithTemplate(MFAnnouncementNode* announcementTemplate) {
    if (!init()) return false;
    setTemplate(announcementTemplate);
    setDelegate(nullptr);
    announcements_ = engine::Array::createWithCapacity(kInitialCapacity);
    setShaderProgram(engine::ShaderCache::getInstance()->programForKey(engine::ShaderCache::kPositionColor));
    setShowingTime(kDefaultShowingTime);
    setPositioning(MFAnnouncementPositionTop);
    setAnimationType(MFAnnouncementAnimSlide, kDefaultAnimationDuration);
    return true;
}

void MFAnnouncementManager::setTemplate(MFAnnouncementNode* announcementTemplate) {
    // The old template is stilled before it is let go, otherwise its running sequence would later
    // call startScheduler or hideNotification on behalf of the new one.
    if (announcementTemplate_ && state_ != MFAnnouncementStateIdle) announcementTemplate_->stopAllActions();
    if (state_ == MFAnnouncementStateShowing) cancelHideTimer();
    announcementTemplate_ = announcementTemplate;
    if (announcementTemplate_) {
        announcementTemplate_->setVisible(false);
        // placeAnimated and placeStill position the banner by its anchor point, which has to count
        // for that.
        announcementTemplate_->ignoreAnchorPointForPosition(false);
    }
    setState(MFAnnouncementStateIdle);
    // A slide moves by the template's height: built for another template it would stop the
    // banner short of its band, or past it.
    updateAnimations();
}

// The delegate hears of real changes only, and is given the banner that is current at that moment.
// Callers that clear currentNotification_ must therefore change the state first, as
// hideNotification does.
void MFAnnouncementManager::setState(int state) {
    if (state == state_) return;
    state_ = state;
    if (delegate_) delegate_->announcementStateChanged(currentNotification_.get(), state);
}

void MFAnnouncementManager::setPositioning(int positioning) {
    positioning_ = positioning;
    updateAnimations();
}

void MFAnnouncementManager::setAnimationInType(int type, float duration) {
    animationInType_ = type;
    animationInDuration_ = duration;
    internalUpdateAnimationIn();
}

void MFAnnouncementManager::setAnimationOutType(int type, float duration) {
    animationOutType_ = type;
    animationOutDuration_ = duration;
    internalUpdateAnimationOut();
}

void MFAnnouncementManager::setAnimationType(int type, float duration) {
    animationInType_ = animationOutType_ = type;
    animationInDuration_ = animationOutDuration_ = duration;
    updateAnimations();
}

// Builds the way in; the way out is its reverse. A slide covers exactly the template's height: for
// a height of 76 it moves up 76 at the bottom edge and down 76 at the top edge. A type other than
// slide or scale gives null, meaning no animation.
engine::ActionInterval* MFAnnouncementManager::getAnimationForType(int type, float duration) const {
    const float height = announcementTemplate_ ? announcementTemplate_->getContentSize().height : 0.0f;
    switch (type) {
        case MFAnnouncementAnimSlide: {
            float dy = 0.0f;
            if (positioning_ == MFAnnouncementPositionBottom) dy = height;
            if (positioning_ == MFAnnouncementPositionTop) dy = -height;
            return engine::MoveBy::create(duration, engine::Point(0.0f, dy));
        }
        case MFAnnouncementAnimScale: return engine::ScaleBy::create(duration, kScaleFactor);
        default: return nullptr;
    }
}

// The steps that follow an animation call the manager without retaining it: the manager owns
// its animations, and a retained target would keep it alive through them.
void MFAnnouncementManager::internalUpdateAnimationIn() {
    engine::ActionInterval* in = getAnimationForType(animationInType_, animationInDuration_);
    if (!in) {
        setAnimationIn(nullptr);
        return;
    }
    // The showing time starts only when the animation has ended, because startScheduler is the
    // sequence's last step.
    setAnimationIn(engine::Sequence::createWithTwoActions(in, engine::CallFunc::create([this] { startScheduler(); })));
}

void MFAnnouncementManager::internalUpdateAnimationOut() {
    // Built as an in-animation of the out type and then reversed, so a banner that slid down 76
    // slides up 76 again.
    engine::ActionInterval* out = getAnimationForType(animationOutType_, animationOutDuration_);
    engine::ActionInterval* reversed = out ? out->reverse() : nullptr;
    if (!reversed) {
        setAnimationOut(nullptr);
        return;
    }
    setAnimationOut(
        engine::Sequence::createWithTwoActions(reversed, engine::CallFunc::create([this] { hideNotification(); })));
}

void MFAnnouncementManager::updateAnimations() {
    internalUpdateAnimationIn();
    internalUpdateAnimationOut();
}

// Guards each way of adding a banner: without a template the request is logged and dropped, and
// the queue stays as it was.
bool MFAnnouncementManager::isInitialized(const std::string& title, const std::string& message) const {
    if (announcementTemplate_) return true;
    MFLog(kLogWarning, __FILE__, __LINE__, "MFAnnouncementManager not initialized, ignoring %s %s", title.c_str(),
          message.c_str());
    return false;
}

MFAnnouncementData* MFAnnouncementManager::addWithTitleAndImage(const std::string& title, const std::string& message,
                                                                const std::string& imagePath, int tag, bool isAnimated,
                                                                bool append, float duration) {
    if (!isInitialized(title, message)) return nullptr;
    MFAnnouncementData* data = MFAnnouncementData::create();
    data->setTitle(title);
    data->setMessage(message);
    // Just the path is kept here; textureFor loads the image when the banner's turn comes.
    data->setMedia(engine::String::create(imagePath));
    data->setMediaType(MFAnnouncementMediaPath);
    data->setTag(tag);
    data->setIsAnimated(isAnimated);
    data->setDuration(duration);
    // Must come after the fields are set, since the banner may be shown within this call.
    addAnnouncementToArray(data, append);
    return data;
}

MFAnnouncementData* MFAnnouncementManager::addWithTitleAndImage(const std::string& title, const std::string& message,
                                                                const std::string& imagePath, int tag, bool isAnimated,
                                                                bool append, float duration, int luaHandler) {
    MFAnnouncementData* data = addWithTitleAndImage(title, message, imagePath, tag, isAnimated, append, duration);
    // The banner may already be on screen by now. That is fine, because the handler is first read
    // when a tap ends.
    if (data) data->setLuaHandler(luaHandler);
    return data;
}

// No duration is set, so the data's 0 stands and the banner stays up for the default 5 seconds.
MFAnnouncementData* MFAnnouncementManager::addWithTitleAndTexture(const std::string& title, const std::string& message,
                                                                  engine::Texture2D* texture, int tag, bool isAnimated,
                                                                  bool append) {
    if (!isInitialized(title, message)) return nullptr;
    MFAnnouncementData* data = MFAnnouncementData::create();
    data->setTitle(title);
    data->setMessage(message);
    data->setMedia(texture);
    data->setMediaType(MFAnnouncementMediaTexture);
    data->setTag(tag);
    data->setIsAnimated(isAnimated);
    addAnnouncementToArray(data, append);
    return data;
}

MFAnnouncementData* MFAnnouncementManager::addSprite(engine::Sprite* sprite, int tag, bool isAnimated, bool append,
                                                     float duration) {
    if (!isInitialized("", "")) return nullptr;
    MFAnnouncementData* data = MFAnnouncementData::create();
    // The sprite is the whole content: title, message and media stay empty, so textureFor finds no
    // icon for it.
    data->setSprite(sprite);
    data->setTag(tag);
    data->setIsAnimated(isAnimated);
    data->setDuration(duration);
    addAnnouncementToArray(data, append);
    return data;
}

MFAnnouncementData* MFAnnouncementManager::addSprite(engine::Sprite* sprite, int tag, bool isAnimated, bool append,
                                                     float duration, int luaHandler) {
    MFAnnouncementData* data = addSprite(sprite, tag, isAnimated, append, duration);
    if (data) data->setLuaHandler(luaHandler);
    return data;
}

// With A on screen and B waiting, appending C gives A, B, C and C waits its turn. Putting C in
// front gives C, B: A is dropped, not postponed, and C replaces it at once.
void MFAnnouncementManager::addAnnouncementToArray(MFAnnouncementData* data, bool append) {
    if (append) {
        announcements_->addObject(data);
        // A banner on screen is still counted, so a count of 1 means the new one has nothing to
        // wait for.
        if (announcements_->count() == 1) showNotification();
        return;
    }
    if (currentNotification_) announcements_->removeObject(currentNotification_.get());
    announcements_->insertObject(data, 0);
    showNotification();
}

// Includes the banner on screen, as that is still in the queue.
unsigned int MFAnnouncementManager::countAnnouncementsWithTag(int tag) const {
    unsigned int count = 0;
    for (engine::Ref* object : *announcements_) {
        if (static_cast<MFAnnouncementData*>(object)->getTag() == tag) ++count;
    }
    return count;
}

unsigned int MFAnnouncementManager::removeWaitingAnnouncementsWithTag(int tag) {
    // Collected first and removed afterwards, because removing from the array while walking it
    // would upset the loop. With A (tag 7) on screen and B (7) and C (3) waiting, removing tag 7
    // takes B alone and returns 1.
    std::vector<engine::Ref*> waiting;
    for (engine::Ref* object : *announcements_) {
        if (object != currentNotification_.get() && static_cast<MFAnnouncementData*>(object)->getTag() == tag) {
            waiting.push_back(object);
        }
    }
    for (engine::Ref* object : waiting) announcements_->removeObject(object);
    return static_cast<unsigned int>(waiting.size());
}

// Unschedules this one selector, so a pending onNextBannerDue is left in place.
void MFAnnouncementManager::cancelHideTimer() {
    scheduler()->unschedule(schedule_selector(MFAnnouncementManager::hideNotificationScheduler), this);
}

// Hidden, still and off stage, ready to be filled again.
void MFAnnouncementManager::resetTemplate() {
    announcementTemplate_->setVisible(false);
    announcementTemplate_->stopAllActions();
    announcementTemplate_->onExit();
}

// Null when there is no media or when the media is not of the kind its type promises; the banner
// is then shown without an icon.
engine::Texture2D* MFAnnouncementManager::textureFor(MFAnnouncementData* data) const {
    engine::Ref* media = data->getMedia();
    if (!media) return nullptr;
    if (data->getMediaType() == MFAnnouncementMediaTexture) return dynamic_cast<engine::Texture2D*>(media);
    auto* path = dynamic_cast<engine::String*>(media);
    return path ? engine::TextureCache::getInstance()->addImage(path->getCString()) : nullptr;
}

// Puts up the first banner of the queue without taking it out. It may interrupt another banner in
// any state, so what that one left behind is cleared before the template is filled again.
void MFAnnouncementManager::showNotification() {
    if (!announcementTemplate_ || announcements_->count() == 0) return;
    auto* data = static_cast<MFAnnouncementData*>(announcements_->objectAtIndex(0));
    setCurrentNotification(data);
    setShowingTime(data->showingTime());
    // The touch delegate is registered in startScheduler, so it is there to remove only in the
    // showing state.
    if (state_ == MFAnnouncementStateShowing) engine::TouchDispatcher::getInstance()->removeDelegate(this);
    if (state_ != MFAnnouncementStateIdle) {
        setState(MFAnnouncementStateIdle);
        resetTemplate();
        // The interrupted banner's timer would otherwise cut the new one short.
        cancelHideTimer();
    }
    engine::Texture2D* texture = textureFor(data);
    resetTemplate();
    const float height = data->getSprite() ? data->getSprite()->getContentSize().height
                                           : announcementTemplate_->getContentSize().height;
    if (data->getIsAnimated()) {
        if (animationInType_ != MFAnnouncementAnimSlide && animationInType_ != MFAnnouncementAnimScale) return;
        placeAnimated(data, height);
        setState(MFAnnouncementStateAppearing);
        announcementTemplate_->onEnter();
        // The state stays at appearing until this sequence ends in startScheduler.
        announcementTemplate_->runAction(animationIn_.get());
    } else {
        placeStill();
        // With no animation to call it at its end, the step to showing is taken directly.
        startScheduler();
    }
    announcementTemplate_->setTitle(data->getTitle(), data->getMessage(), texture);
    // Made visible last, once placed and filled, so the previous banner's texts are not seen in
    // the new place.
    announcementTemplate_->setVisible(true);
    if (engine::Sprite* sprite = data->getSprite()) {
        // Shown again after being put back in front: it is still the template's child.
        if (sprite->getParent() != announcementTemplate_.get()) {
            // A node has one parent at a time, so the sprite leaves any other before it joins the
            // template.
            sprite->removeFromParentAndCleanup(true);
            announcementTemplate_->addChild(sprite);
        }
    }
}

// Sets the start from which the in-animation reaches the resting place. In a window 480 high with
// a banner of 76 and no visible offset, a slide at the top starts with its lower edge at 480 and
// ends at 404, filling the band up to 480. At the bottom it starts at -76 and ends at 0.
void MFAnnouncementManager::placeAnimated(MFAnnouncementData*, float height) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const bool slide = animationInType_ == MFAnnouncementAnimSlide;
    MFAnnouncementNode* banner = announcementTemplate_.get();
    if (positioning_ == MFAnnouncementPositionBottom) {
        banner->setAnchorPoint(engine::Point(0.5f, 0.0f));
        banner->setScale(slide ? 1.0f : kScaledDown);
        banner->setPosition(engine::Point(win.width * 0.5f, slide ? -height : 0.0f));
    } else if (slide) {
        banner->setAnchorPoint(engine::Point(0.0f, 0.0f));
        banner->setScale(1.0f);
        banner->setPosition(engine::Point(0.0f, win.height) + engine::Director::getInstance()->getVisibleOrigin());
    } else {
        // Grows from the middle of the top edge, where the still banner sits: placed by its
        // bottom-left corner at the top edge it would grow above the window, out of sight.
        banner->setAnchorPoint(engine::Point(0.5f, 1.0f));
        banner->setScale(kScaledDown);
        banner->setPosition(engine::Point(win.width * 0.5f, win.height));
    }
}

void MFAnnouncementManager::placeStill() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    MFAnnouncementNode* banner = announcementTemplate_.get();
    // A banner that scaled out before stays that small unless it is set back.
    banner->setScale(1.0f);
    if (positioning_ == MFAnnouncementPositionBottom) {
        // The anchor is set each time, since an earlier slide or a change of edge may have left
        // another one.
        banner->setAnchorPoint(engine::Point(0.5f, 0.0f));
        banner->setPosition(engine::Point(win.width * 0.5f, 0.0f));
    } else {
        banner->setAnchorPoint(engine::Point(0.5f, 1.0f));
        banner->setPosition(engine::Point(win.width * 0.5f, win.height));
    }
}

// Both ways in meet here, animated or not. Taps are taken from this point on, so a banner still
// moving in does not react to them.
void MFAnnouncementManager::startScheduler() {
    registerWithTouchDispatcher();
    setState(MFAnnouncementStateShowing);
    announcementTemplate_->stopAllActions();
    scheduler()->schedule(schedule_selector(MFAnnouncementManager::hideNotificationScheduler), this, showingTime_,
                          false);
}

void MFAnnouncementManager::registerWithTouchDispatcher() {
    engine::TouchDispatcher::getInstance()->addTargetedDelegate(this, kTouchPriority, true);
}

// Called by the timer and, with an unused 0, by a tap. It starts the out-animation, whose last
// step is hideNotification, or goes there directly for a banner without one.
void MFAnnouncementManager::hideNotificationScheduler(float) {
    // Only a banner that is coming or shown can go: a second call while it goes, or one with
    // nothing on screen, would hide the next banner or start a second out-animation.
    if (state_ != MFAnnouncementStateShowing && state_ != MFAnnouncementStateAppearing) return;
    // A banner on its way out takes no more taps.
    engine::TouchDispatcher::getInstance()->removeDelegate(this);
    cancelHideTimer();
    // An in-animation still running would end in the hide timer being started again.
    announcementTemplate_->stopAllActions();
    if (currentNotification_ && currentNotification_->getIsAnimated() && animationOut_) {
        // Set before the animation runs, so a further call is turned away by the state check
        // above.
        setState(MFAnnouncementStateHiding);
        announcementTemplate_->runAction(animationOut_.get());
    } else {
        hideNotification();
    }
}

void MFAnnouncementManager::hideNotification() {
    // Comes before the current banner is cleared, so the delegate is told which one has gone.
    setState(MFAnnouncementStateIdle);
    resetTemplate();
    if (currentNotification_) {
        // Holds the banner while the queue and currentNotification_ both let go of it, as its
        // sprite is still needed below.
        engine::RefPtr<MFAnnouncementData> gone = currentNotification_;
        announcements_->removeObject(gone.get());
        // The template is reused, so a sprite left on it would show up in the next banner.
        if (engine::Sprite* sprite = gone->getSprite()) sprite->removeFromParentAndCleanup(true);
        setCurrentNotification(nullptr);
    }
    // The next banner comes on the next update, so whoever hid this one (a tap's script
    // function, a second call in a row) cannot hide or read the next one by mistake.
    scheduler()->scheduleOnce(schedule_selector(MFAnnouncementManager::onNextBannerDue), this);
}

void MFAnnouncementManager::onNextBannerDue(float) {
    // Something else may have put a banner up in the meantime.
    if (state_ == MFAnnouncementStateIdle && !currentNotification_) showNotification();
}

void MFAnnouncementManager::visit() {
    // The template is not added as a child here, so it has to be drawn by hand.
    if (announcementTemplate_) announcementTemplate_->visit();
    // What else sits on the notification node (the script error panel) is drawn over the banner.
    for (const engine::RefPtr<engine::Node>& child : children()) child->visit();
}

// The area tested is the template's box, also for a banner made from a sprite.
bool MFAnnouncementManager::touchIsOnBanner(engine::Touch* touch) const {
    if (!announcementTemplate_) return false;
    return announcementTemplate_->boundingBox().containsPoint(touch->getLocation());
}

bool MFAnnouncementManager::onTouchBegan(engine::Touch* touch) {
    return touchIsOnBanner(touch);
}

// The finger must also lift on the banner: a touch that slides off it does not count as a tap.
void MFAnnouncementManager::onTouchEnded(engine::Touch* touch) {
    if (!touchIsOnBanner(touch)) return;
    // Kept for the whole tap: each callee may hide this banner or put another in front, which
    // would free it or make another one current.
    const engine::RefPtr<MFAnnouncementData> tapped = currentNotification_;
    if (!tapped) return;
    const int tag = tapped->getTag();
    // A callee may also drop the last reference to the manager, whose members are still used
    // below.
    const engine::RefPtr<engine::Ref> keepAlive(this);
    // The delegate answers true to have the banner hidden at once. The script functions are called
    // either way, first the manager's and then the banner's own, both with the tag read before any
    // of them ran.
    if (delegate_ && delegate_->announcementTouched(tag)) hideNotificationScheduler(0.0f);
    luaDelegate_.call(tag);
    tapped->luaHandler().call(tag);
}
