#pragma once

// The scene lives in process-wide globals; this guard gives each test an empty scene and
// leaves none behind.

#include <gtest/gtest.h>

#include "scene/scene.h"

struct SceneGuard {
    SceneGuard() { ClearScene(); }
    ~SceneGuard() { ClearScene(); }
    SceneGuard(const SceneGuard&) = delete;
    SceneGuard& operator=(const SceneGuard&) = delete;
};

class SceneTest : public ::testing::Test {
  protected:
    SceneGuard m_Guard;
};
