#pragma once

#include <climits>
#include <string>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Array.h"
#include "engine/base/RefPtr.h"
#include "engine/input/TargetedTouchDelegate.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "mflib/MFAnnouncementData.h"
#include "mflib/MFAnnouncementManagerDelegate.h"
#include "mflib/MFAnnouncementNode.h"

enum MFAnnouncementStates {
    MFAnnouncementStateIdle = 0,       // no banner on screen
    MFAnnouncementStateHiding = 1,     // the out-animation runs
    MFAnnouncementStateShowing = 2,    // shown, waiting for its time; taps are taken
    MFAnnouncementStateAppearing = 3,  // the in-animation runs
};

enum MFAnnouncementPositions {
    MFAnnouncementPositionBottom = 0,
    MFAnnouncementPositionTop = 1,
};

enum MFAnnouncementAnimTypes {
    MFAnnouncementAnimSlide = 0,  // in from beyond the edge
    MFAnnouncementAnimScale = 1,  // grows from almost nothing
};

// Shows queued banners one at a time over whatever scene runs: it is the director's
// notification node and draws only its banner template. A tap on the banner is reported to
// the native delegate and the script functions with the banner's tag.
class MFAnnouncementManager : public engine::Node, public engine::TargetedTouchDelegate {
public:
    // Asked before every other touch handler.
    static constexpr int kTouchPriority = INT_MIN;
    static constexpr float kDefaultShowingTime = 5.0f;
    static constexpr float kDefaultAnimationDuration = 0.3f;
    static constexpr float kScaleFactor = 9999.0f;
    static constexpr float kScaledDown = 0.0001f;

    // Makes the system with the template when there is none (or gives a system made without
    // one the template), installs it as the director's notification node and returns it.
    static MFAnnouncementManager* systemWithTemplate(MFAnnouncementNode* announcementTemplate);
    // The system; made without a template when start-up has not made it, and then it ignores
    // banners until a template is given.
    static MFAnnouncementManager* sharedManager();

    void visit() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;

    virtual MFAnnouncementManagerDelegate* getDelegate() const { return delegate_; }
    virtual void setDelegate(MFAnnouncementManagerDelegate* delegate) { delegate_ = delegate; }
    virtual engine::ActionInterval* getAnimationIn() const { return animationIn_.get(); }
    virtual void setAnimationIn(engine::ActionInterval* action) { animationIn_ = action; }
    virtual engine::ActionInterval* getAnimationOut() const { return animationOut_.get(); }
    virtual void setAnimationOut(engine::ActionInterval* action) { animationOut_ = action; }
    virtual MFAnnouncementData* getCurrentNotification() const { return currentNotification_.get(); }
    virtual void setCurrentNotification(MFAnnouncementData* data) { currentNotification_ = data; }
    virtual float getShowingTime() const { return showingTime_; }
    virtual void setShowingTime(float seconds) { showingTime_ = seconds; }

    MFAnnouncementData* addWithTitleAndImage(const std::string& title, const std::string& message,
                                             const std::string& imagePath, int tag, bool isAnimated, bool append,
                                             float duration);
    MFAnnouncementData* addWithTitleAndImage(const std::string& title, const std::string& message,
                                             const std::string& imagePath, int tag, bool isAnimated, bool append,
                                             float duration, int luaHandler);
    MFAnnouncementData* addWithTitleAndTexture(const std::string& title, const std::string& message,
                                               engine::Texture2D* texture, int tag, bool isAnimated, bool append);
    MFAnnouncementData* addSprite(engine::Sprite* sprite, int tag, bool isAnimated, bool append, float duration);
    MFAnnouncementData* addSprite(engine::Sprite* sprite, int tag, bool isAnimated, bool append, float duration,
                                  int luaHandler);

    // The hide timer's callback; scripts may call it. Hides the banner on screen, if any.
    void hideNotificationScheduler(float dt);
    // Replacing the delegate lets the earlier function go.
    void setLuaDelegate(int handler) { luaDelegate_ = engine::ScriptFunction(handler); }
    int getLuaDelegate() const { return luaDelegate_.handler(); }

    void setPositioning(int positioning);
    int getPositioning() const { return positioning_; }
    void setAnimationInType(int type, float duration);
    void setAnimationOutType(int type, float duration);
    void setAnimationType(int type, float duration);
    void setTemplate(MFAnnouncementNode* announcementTemplate);
    MFAnnouncementNode* getTemplate() const { return announcementTemplate_.get(); }
    int getState() const { return state_; }
    engine::Array* getAnnouncements() const { return announcements_.get(); }
    // How many banners with this tag are queued, the one on screen among them: lets a
    // script keep one banner of a kind at a time.
    unsigned int countAnnouncementsWithTag(int tag) const;
    // Takes the waiting banners with this tag out of the queue (the one on screen stays; it goes
    // with hideNotificationScheduler), so news that went stale is never shown; answers how many.
    unsigned int removeWaitingAnnouncementsWithTag(int tag);

    // The manager as the engine's touch delegate, for scripts that compare handlers.
    engine::TargetedTouchDelegate* getTouchDelegate() { return this; }

protected:
    MFAnnouncementManager() = default;
    ~MFAnnouncementManager() override;
    bool initWithTemplate(MFAnnouncementNode* announcementTemplate);

    void showNotification();
    void hideNotification();
    void startScheduler();
    void addAnnouncementToArray(MFAnnouncementData* data, bool append);
    engine::ActionInterval* getAnimationForType(int type, float duration) const;
    void internalUpdateAnimationIn();
    void internalUpdateAnimationOut();
    void updateAnimations();
    void registerWithTouchDispatcher();
    void setState(int state);

private:
    // The one-shot timer after a banner went: shows the next one if nothing else did.
    void onNextBannerDue(float dt);
    void resetTemplate();
    void cancelHideTimer();
    void placeAnimated(MFAnnouncementData* data, float height);
    void placeStill();
    engine::Texture2D* textureFor(MFAnnouncementData* data) const;
    bool touchIsOnBanner(engine::Touch* touch) const;
    bool isInitialized(const std::string& title, const std::string& message) const;

    static MFAnnouncementManager* instance_;

    MFAnnouncementManagerDelegate* delegate_ = nullptr;
    engine::RefPtr<engine::ActionInterval> animationIn_;
    engine::RefPtr<engine::ActionInterval> animationOut_;
    engine::RefPtr<MFAnnouncementData> currentNotification_;
    float showingTime_ = kDefaultShowingTime;
    engine::RefPtr<engine::Array> announcements_;
    engine::RefPtr<MFAnnouncementNode> announcementTemplate_;
    int state_ = MFAnnouncementStateIdle;
    int positioning_ = MFAnnouncementPositionTop;
    int animationInType_ = MFAnnouncementAnimSlide;
    int animationOutType_ = MFAnnouncementAnimSlide;
    float animationInDuration_ = kDefaultAnimationDuration;
    float animationOutDuration_ = kDefaultAnimationDuration;
    engine::ScriptFunction luaDelegate_;
};
