// The gallery's table of pages, in the order the index shows them. Each
// row's builder lives in its own file of this folder.
#include "gallery/GalleryPage.h"

namespace kwo::gallery {

void BuildScenePage(GalleryPage& page);

namespace {

const GalleryPageEntry kPages[] = {
    {"ScenePage", "Szene und Kamera", &BuildScenePage},
};

} // namespace

std::span<const GalleryPageEntry> GalleryPages()
{
    return kPages;
}

} // namespace kwo::gallery
