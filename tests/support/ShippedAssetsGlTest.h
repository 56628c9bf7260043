#pragma once

#include <string>

#include "engine/platform/FileUtils.h"
#include "tests/engine/GlTestContext.h"

// A GL test that finds its resources in the shipped assets; the resource root is put back
// afterwards.
class ShippedAssetsGlTest : public enginetest::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        savedRoot_ = engine::FileUtils::getInstance()->getResourceRoot();
        engine::FileUtils::getInstance()->setResourceRoot(std::string(TAMARACK_SOURCE_DIR) + "/assets");
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setResourceRoot(savedRoot_);
        GlTest::TearDown();
    }

private:
    std::string savedRoot_;
};
