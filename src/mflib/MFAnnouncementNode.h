#pragma once

#include <string>

#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"

// The banner template MFAnnouncementManager shows: a colour layer that knows how to fill
// itself for one banner.
class MFAnnouncementNode : public engine::LayerColor {
public:
    // The texture may be null: the banner then shows without an icon.
    virtual void setTitle(const std::string& title, const std::string& message, engine::Texture2D* texture) = 0;
};
