// One page of the toolkit gallery and the table of all pages.
//
// A page builder makes the objects of one page under two roots it is
// handed: World for scene objects (meshes, sprites, colliders), seen by the
// gallery camera, and Overlay for UI captions. World units are reference
// pixels of the 1080 x 1920 portrait screen with (0, 0) at its centre and y
// up; the header bar covers y above kWorldTop, so a page uses
//   x in [-540, 540], y in [-960, kWorldTop].
// Overlay is a UI rectangle filling the screen below the header.
//
// Turned sideways, the gallery shows that same portrait layout as two
// columns side by side, each kColumnScale of its portrait size: what lies
// at or above the page's Split (scene y) fills the left column from the
// top, the rest the right one. A page picks its Split between two of its
// groups (the entry's `split`); a page that lays itself out for the wide
// screen reads Landscape and ColumnHeight and may move Split. Each column
// holds ColumnHeight scene units below the header, so a group of the page
// must lie within that of the top of its column.
//
// To add a page: write `void BuildFooPage(GalleryPage& page)` in a file of
// this folder, declare it and add its row in GalleryPages.cpp, and list the
// file in CMakeLists.txt. Nothing else of the gallery changes.
#pragma once

#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

#include <memory>
#include <span>
#include <string_view>

namespace kwo::platform {
class Harness;
class PrefsStore;
} // namespace kwo::platform

namespace kwo::gallery {

inline constexpr float kWorldTop = 800.f;
inline constexpr float kWorldHalfWidth = 540.f;
inline constexpr float kWorldBottom = -960.f;
// Two portrait widths side by side on the 1920 wide landscape screen.
inline constexpr float kColumnScale = 1920.f / (4.f * kWorldHalfWidth);

struct GalleryPage {
    platform::Ref<platform::GameObject> World;
    platform::Ref<platform::GameObject> Overlay;
    // The gallery camera (ray casts, screen conversions).
    platform::Ref<platform::GameObject> CameraObj;
    // The gallery's own settings, in memory for the gallery's life: what a
    // page stores is kept across its visits but never reaches the app's
    // settings store.
    std::shared_ptr<platform::PrefsStore> Store;

    // Scene units the camera shows from the screen's bottom to its top,
    // whatever its pixels: what a finger's move in pixels is worth.
    float ViewHeight = 1920.f;
    bool Landscape = false;
    float ColumnHeight = kWorldTop - kWorldBottom;
    float Split = 0.f;
    // Where the columns moved the scene objects (zero in portrait).
    platform::Vector3 LeftOffset;
    platform::Vector3 RightOffset;
    // The scene point a point of the portrait layout is shown at.
    platform::Vector3 Shown(platform::Vector2 portrait) const
    {
        const platform::Vector3 p{portrait.x, portrait.y, 0.f};
        return p + (portrait.y >= Split ? LeftOffset : RightOffset);
    }
};

using GalleryPageBuilder = void (*)(GalleryPage& page);
// Plays the page for its picture in the tour (drags, taps, waits) after the
// tour has opened it; the harness runs the gallery.
using GalleryTourStep = void (*)(platform::Harness& harness, GalleryPage& page);

struct GalleryPageEntry {
    // Object name of the page and file name of its tour picture.
    std::string_view name;
    // The header title.
    std::string_view title;
    GalleryPageBuilder build = nullptr;
    // Seconds the tour lets the page run before its picture.
    float tourSeconds = 1.f;
    // Optional: what the tour does on the page before those seconds.
    GalleryTourStep tour = nullptr;
    // Where the page splits into its two landscape columns.
    float split = 0.f;
};

// Every page in index order.
std::span<const GalleryPageEntry> GalleryPages();

} // namespace kwo::gallery
