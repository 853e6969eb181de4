// Small builders the gallery pages share: plain coloured or textured quads
// in the scene (with an optional touch box), captions in the overlay, and
// a page-wide touch emulation where a page needs scene objects to hear
// fingers.
#pragma once

#include "gallery/GalleryPage.h"
#include "platform/render/Forward.h"
#include "platform/scene/Math.h"
#include "platform/ui/Forward.h"

#include <memory>
#include <string>
#include <string_view>

namespace kwo {
class ClippingPanelScript;
class OnMouseDownUpEmuScript;
} // namespace kwo

namespace kwo::gallery {

// A quad of `size` centred on its object at local `position`, drawn in
// `color`. The mesh is shared by every quad of that size.
platform::Ref<platform::GameObject> CreateQuad(platform::Ref<platform::GameObject> parent, std::string name,
    platform::Vector2 size, const platform::Color& color, platform::Vector3 position = {});
// The same with a texture (tinted by `color`).
platform::Ref<platform::GameObject> CreateTexturedQuad(platform::Ref<platform::GameObject> parent,
    std::string name, platform::Vector2 size, std::shared_ptr<platform::Texture2D> texture,
    const platform::Color& color, platform::Vector3 position = {});
// A clipping panel of `size` centred at local `position`: what lies under
// it is seen only inside, fading out over `softY` at the top and bottom
// and `softX` at the sides.
ClippingPanelScript* CreateClipPanel(platform::Ref<platform::GameObject> parent, std::string name,
    platform::Vector3 position, platform::Vector2 size, float softY, float softX = 0.f);
// A flat touch box over the quad's area.
platform::BoxCollider* AddTouchBox(platform::Ref<platform::GameObject> quad, platform::Vector2 size);

// A caption in the overlay, `top` reference pixels below the header, over
// the full width between the margins.
platform::Text* CreateCaption(GalleryPage& page, std::string name, std::string_view text, float top,
    int size = 36, float height = 60.f);
// A caption placed at a scene point (its centre), `width` wide.
platform::Text* CreateCaptionAt(GalleryPage& page, std::string name, std::string_view text,
    platform::Vector2 worldCentre, float width, int size = 36);

// A secondary button in the overlay, `top` reference pixels below the
// header, over the full width between the margins.
platform::Button* CreatePageButton(GalleryPage& page, std::string name, std::string_view label, float top);

// Where a point of a page's portrait layout lies on the screen (pixels,
// origin bottom left), in either orientation.
platform::Vector2 TourScreenPoint(const GalleryPage& page, platform::Vector2 world);
// A finger of the tour's harness drawn from `from` to `to` (points of the
// portrait layout) in `frames` frames, pressed first; it stays down when
// holdFlag is set.
void TourDrag(platform::Harness& h, const GalleryPage& page, platform::Vector2 from, platform::Vector2 to,
    int frames, bool holdFlag = false);

// Pointer messages for the page's objects: a touch emulation on the page
// that casts through the gallery camera.
OnMouseDownUpEmuScript* AddTouchEmulation(GalleryPage& page);

} // namespace kwo::gallery
