// The gallery's tour: boots the gallery headless at 1080 x 1920 and again
// at 1920 x 1080, and writes a picture of the index and of every page
// (named after the page, e.g. "ScenePage.png") into DIR/portrait and
// DIR/landscape, after letting each page run as its table row asks
// (GalleryPage.h).
//
//   kwopin --gallery --tour /tmp/gallery
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kwo::gallery {

struct GalleryTourResult {
    std::vector<std::filesystem::path> mWritten;
    // Pages that did not open or could not be pictured (the tour goes on).
    std::vector<std::string> mProblems;
};

GalleryTourResult RunGalleryTour(const std::filesystem::path& dir);

} // namespace kwo::gallery
