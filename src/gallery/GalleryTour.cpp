/*
 * Drives the gallery through a harness and takes its pictures once for each screen shape. Each
 * shape gets its own harness and gallery, walks the page table and returns to the index between
 * pages. Paths and problems of both runs gather in one result, so a page that fails to open is
 * noted and the walk goes on.
 */
#include "gallery/GalleryTour.h"

#include "gallery/Gallery.h"
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"

namespace kwo::gallery {

using namespace platform;

namespace {

void TourOneShape(const std::filesystem::path& dir, int width, int height, GalleryTourResult& result)
{
    std::error_code ec;
    // The error code keeps a failure here from throwing; shot then lists the pictures that could
    // not be written.
    std::filesystem::create_directories(dir, ec);
    Harness h({.screenWidth = width, .screenHeight = height});
    AttachUi(h);
    Ref<GameObject> root;
    h.Boot([&](Scene&) { root = BuildGallery(); });
    // Touch emulations ignore the first half second of an app.
    h.StepSeconds(0.6);
    auto* gallery = root ? root->GetComponent<GalleryScript>() : nullptr;
    if (!gallery) {
        result.mProblems.push_back("the gallery was not built");
        return;
    }
    auto shot = [&](const std::string& name) {
        const auto path = dir / (name + ".png");
        if (Screenshot(h, path.string()))
            result.mWritten.push_back(path);
        else
            result.mProblems.push_back("could not write " + path.string());
    };
    shot("Index");
    for (const GalleryPageEntry& entry : GalleryPages()) {
        {
            auto scope = h.MakeCurrent();
            if (!gallery->Open(entry.name)) {
                result.mProblems.push_back("page " + std::string(entry.name) + " did not open");
                continue;
            }
        }
        h.Step(2);
        // Copied after Open has folded the page, so the offsets TourScreenPoint needs are filled
        // in. Fields a tour step changes stay changed in the copy only.
        GalleryPage page = gallery->Page();
        if (entry.tour)
            entry.tour(h, page);
        h.StepSeconds(entry.tourSeconds);
        shot(std::string(entry.name));
        // A finger the page's tour left down is lifted before the next page.
        h.Input().PostReleaseAll();
        // This frame runs after the release is posted and before Back destroys the page's objects.
        h.Step();
        {
            auto scope = h.MakeCurrent();
            gallery->Back();
        }
        h.Step(2);
    }
}

} // namespace

GalleryTourResult RunGalleryTour(const std::filesystem::path& dir)
{
    GalleryTourResult result;
    TourOneShape(dir / "portrait", 1080, 1920, result);
    TourOneShape(dir / "landscape", 1920, 1080, result);
    return result;
}

} // namespace kwo::gallery
