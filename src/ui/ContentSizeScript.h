// Sits on the content area of a scroll view and resizes it to the bounding
// box of its visible child rectangles, within a minimum and a maximum, on
// the axes it manages. List pages call the static Refresh() after they have
// rebuilt their rows; a freshly enabled content area also resizes itself
// over three frames so nested layouts that size themselves in their first
// frame have settled.
#pragma once

#include "platform/base/PerApp.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Forward.h"
#include "platform/scene/Math.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Forward.h"
#include "tasks/CorRunner.h"
#include "tasks/Forward.h"
#include "tasks/OwnedScheduler.h"

#include <array>
#include <vector>

namespace kwo {

class ContentSizeScript : public platform::Behaviour<ContentSizeScript> {
public:
    // ---- set in the scene ----
    bool VerticalFlag = true;
    bool HorizontalFlag = false;
    platform::Vector2 MinSize{};
    // 0 or less on an axis: no upper bound.
    platform::Vector2 MaxSize{};
    platform::Vector2 SizeOffset{};
    bool RefreshIfScreenSizeChangedFlag = false;
    // Resize each time the object is enabled (else once, when it starts).
    bool RefreshOnEnableFlag = true;
    // Only the children's own rectangles count, not their parts: for rows
    // that hold their labels inside them, so thousands of rows are measured
    // without visiting every label.
    bool ChildrenOnlyFlag = false;

    ContentSizeScript();
    KWO_SCENE_FIELDS(ContentSizeScript, platform::Component, VerticalFlag, HorizontalFlag, MinSize, MaxSize,
        SizeOffset, RefreshIfScreenSizeChangedFlag, RefreshOnEnableFlag, ChildrenOnlyFlag)

    // Resizes every live instance of the current app whose object is active
    // in the hierarchy.
    static void Refresh();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    // Resizes this instance to its content now.
    void SetSize();

private:
    // Axis-aligned box in the sizing object's orientation; only its size is used.
    struct Bounds {
        platform::Vector3 min{};
        platform::Vector3 max{};
        void Encapsulate(platform::Vector3 p);
    };

    // Keeps the scroll view that scrolls this object from hiding or
    // showing its bar while the content is collapsed to be measured.
    class ScrollbarHold {
    public:
        explicit ScrollbarHold(ContentSizeScript& sizer);
        ScrollbarHold(ScrollbarHold&& other) noexcept
            : mScroll(std::move(other.mScroll))
        {
            other.mScroll = {};
        }
        ScrollbarHold(const ScrollbarHold&) = delete;
        ScrollbarHold& operator=(const ScrollbarHold&) = delete;
        ScrollbarHold& operator=(ScrollbarHold&&) = delete;
        ~ScrollbarHold() { Release(); }
        void Release();

    private:
        platform::Ref<platform::ScrollRect> mScroll;
    };

    CorRunner OnEnableCoR();
    void StartResize();
    void ClearManagedSize();
    void GetTotalDim(const platform::Transform& currentTransf, Bounds& bounds, bool startFlag);
    // Measures the children of an object active in the hierarchy, given its
    // world matrix and the size of its rectangle (zero without one).
    void MeasureChildren(const platform::Transform& currentTransf, const platform::Matrix4x4& currentWorld,
        platform::Vector2 currentSize, Bounds& bounds);

    static inline platform::PerApp<std::vector<platform::Ref<ContentSizeScript>>> msInstanceList;

    bool mInitBoundsFlag = false;
    // This object's world-to-local matrix for one measuring walk: the walk
    // lays out descendants only, so it holds for every corner of it.
    platform::Matrix4x4 mToOwn;
    OwnedScheduler mCors;
    std::array<int, 2> mCurScreenSize{0, 0};
};

} // namespace kwo
