// Sits on the orthographic camera that looks at the sprites and fits it to
// the screen: one world unit is one pixel of a design height
// (ScreenHeight, or the real screen height with AutomaticScreenHeightFlag).
// The portrait layout keeps a design width (PortraitScreenWidth) across the
// screen by narrowing the viewport's height, placed at the top, centre or
// bottom. With AutoDualModeFlag the camera switches between the landscape
// and the portrait layout as the phone turns, and allows every screen
// orientation while it lives (the previous permissions come back when it
// goes).
#pragma once

#include "platform/base/PerApp.h"
#include "platform/device/Screen.h"
#include "platform/render/Forward.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

#include <cstdint>

namespace kwo {

class SpriteCameraScript : public platform::Behaviour<SpriteCameraScript> {
public:
    enum class YScreenPositionType : int32_t { TOP = 0, CENTER = 1, BOTTOM = 2 };

    // ---- set in the scene ----
    bool DefaultSettings = false;
    bool AutomaticScreenHeightFlag = false;
    float ScreenHeight = 0.f;
    bool PortraitModeFlag = false;
    float PortraitScreenWidth = 800.f;
    float PortraitScreenHeight = 0.f;
    YScreenPositionType PortraitYScreenPosition = YScreenPositionType::CENTER;
    bool AutoDualModeFlag = false;
    float DualModePortraitYpos = 0.f;
    float DualModeLandscapeYpos = 0.f;

    KWO_SCENE_FIELDS(SpriteCameraScript, platform::Component, DefaultSettings, AutomaticScreenHeightFlag,
        ScreenHeight, PortraitModeFlag, PortraitScreenWidth, PortraitScreenHeight, PortraitYScreenPosition,
        AutoDualModeFlag, DualModePortraitYpos, DualModeLandscapeYpos)

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Fits the camera to the screen now.
    void Init();
    bool IsPortraitScreen() const { return mPortraitScreenFlag; }

private:
    void PortraitLayout(platform::Camera& cam);

    bool mPortraitScreenFlag = false;
    int mMemScreenWidth = 0;
    int mMemScreenHeight = 0;
    bool mMemAutorotateToLandscapeLeft = true;
    bool mMemAutorotateToLandscapeRight = true;
    bool mMemAutorotateToPortrait = true;
    bool mMemAutorotateToPortraitUpsideDown = true;
    platform::ScreenOrientation mMemOrientation = platform::ScreenOrientation::AutoRotation;

    // The instance that changed the rotation settings and puts them back.
    static inline platform::PerApp<platform::Ref<SpriteCameraScript>> msMemAutorotateSettingsInstance;
};

} // namespace kwo
