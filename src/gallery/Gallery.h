// The toolkit gallery: an index of pages, one per piece of the rendering
// and input toolkit, each built in code by its builder (GalleryPage.h).
// Tapping an index row opens that page; the header's back arrow (or the
// back key) returns to the index and drops the page's objects.
//
//   Scene::LoadScope load(scene);
//   Ref<GameObject> root = gallery::BuildGallery();
//   root->GetComponent<gallery::GalleryScript>()->Open("ScenePage");
#pragma once

#include "gallery/GalleryPage.h"
#include "platform/scene/Behaviour.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kwo::gallery {

class GalleryScript : public platform::Behaviour<GalleryScript> {
public:
    using ObjRef = platform::Ref<platform::GameObject>;

    // The index page (UI), the canvas pages' UI goes under, the parent of
    // the pages' scene objects and the camera that sees them.
    ObjRef Index;
    ObjRef Canvas;
    ObjRef WorldRoot;
    ObjRef CameraObj;
    KWO_SCENE_FIELDS(GalleryScript, platform::Component, Index, Canvas, WorldRoot, CameraObj)

    // Opens the page of that name (or table position) in place of the
    // current one; false for an unknown page.
    bool Open(std::string_view name);
    bool Open(size_t position);
    // Back to the index; the page's objects are destroyed.
    void Back();
    // The name of the open page, "" on the index.
    std::string_view CurrentPage() const;
    // The roots of the open page (empty handles on the index).
    const GalleryPage& Page() const { return mPage; }

    void Update() override;
    // Lays the gallery out for the screen's present shape: the camera, the
    // index and the open page (built anew).
    void FitToScreen();

private:
    struct Shape {
        // The canvas in reference pixels.
        platform::Vector2 size;
        bool landscape = false;
    };
    Shape ScreenShape() const;
    void ClosePage();
    GalleryPage mPage;
    std::shared_ptr<platform::PrefsStore> mStore;
    ObjRef mPageUi;
    std::optional<size_t> mOpen;
    uint64_t mScreenChanges = 0;
    Shape mFitted;
};

// Builds the gallery (camera, canvas, index) in the current scene and
// returns its root object, which carries the GalleryScript.
platform::Ref<platform::GameObject> BuildGallery();

} // namespace kwo::gallery
