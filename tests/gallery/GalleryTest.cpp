/*
 * Drives the gallery as a user would: every listed page is opened from the index and left again,
 * pages are swapped by name, and the picture tour is run into a folder. The fixture boots a new
 * gallery in a Harness for each of its tests, and what a tap or an Open changed on screen is
 * checked after a few stepped frames. The page list comes from GalleryPages(), so a page added
 * there is covered without a change here. The tour test uses no fixture, because RunGalleryTour
 * gets just a folder and reports what it wrote.
 */
#include "gallery/Gallery.h"
#include "gallery/GalleryTour.h"
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"
#include "platform/render/PngFile.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace kwo::gallery {
namespace {

using namespace platform;

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AttachUi(h);
        h.Boot([&](Scene&) { mRoot = BuildGallery(); });
        h.Step(2);
    }
    GalleryScript& Gallery() { return *mRoot->GetComponent<GalleryScript>(); }

    Harness h;
    // Declared after h, so it is released while the harness still exists.
    Ref<GameObject> mRoot;
};

TEST_F(GalleryTest, EveryIndexRowOpensItsPageAndTheBackArrowReturns)
{
    for (const GalleryPageEntry& entry : GalleryPages()) {
        SCOPED_TRACE(std::string(entry.name));
        // In this shape the rows sit inside a scroll view; the sideways index in LandscapeTest.cpp
        // has them directly under Area.
        const std::string row = "Canvas/Index/Area/Scroll/Viewport/Content/" + std::string(entry.name);
        // A long index scrolls: the row is brought into view as a finger would.
        {
            auto scope = h.MakeCurrent();
            Ref<GameObject> scroll = h.Find("Canvas/Index/Area/Scroll");
            Ref<GameObject> target = h.Find(row);
            ASSERT_TRUE(scroll && target);
            scroll->GetComponent<ScrollRect>()->ScrollIntoView(*target->GetComponent<RectTransform>());
        }
        h.Step(2);
        ASSERT_TRUE(Click(h, row));
        h.Step(2);
        EXPECT_EQ(Gallery().CurrentPage(), entry.name);
        EXPECT_FALSE(h.IsActive("Canvas/Index"));
        EXPECT_TRUE(h.Find("Gallery/World/" + std::string(entry.name)));
        h.StepSeconds(0.5);
        ASSERT_TRUE(Click(h, "Canvas/" + std::string(entry.name) + "/Header/BackButton"));
        h.Step(2);
        EXPECT_EQ(Gallery().CurrentPage(), "");
        EXPECT_TRUE(h.IsActive("Canvas/Index"));
        // The page's objects go with it, so pages never pile up.
        EXPECT_FALSE(h.Find("Gallery/World/" + std::string(entry.name)));
        EXPECT_FALSE(h.Find("Canvas/" + std::string(entry.name)));
    }
}

TEST_F(GalleryTest, OpeningAPageReplacesTheOpenOneAndUnknownNamesAreRefused)
{
    const auto pages = GalleryPages();
    ASSERT_FALSE(pages.empty());
    {
        auto scope = h.MakeCurrent();
        EXPECT_FALSE(Gallery().Open("NoSuchPage"));
        // The size is one past the last index, so this is the smallest number that has to be
        // refused.
        EXPECT_FALSE(Gallery().Open(pages.size()));
        EXPECT_TRUE(Gallery().Open(pages.front().name));
        EXPECT_TRUE(Gallery().Open(pages.back().name));
    }
    h.Step(2);
    EXPECT_EQ(Gallery().CurrentPage(), pages.back().name);
    // With a single page, front and back are the same and still open, so the check needs two.
    if (pages.size() > 1) {
        EXPECT_FALSE(h.Find("Gallery/World/" + std::string(pages.front().name)));
    }
    h.PressBack();
    h.Step();
    EXPECT_EQ(Gallery().CurrentPage(), "");
}

TEST(GalleryTourTest, WritesAReadablePictureOfTheIndexAndEveryPageInBothOrientations)
{
    // One folder per process: other test runs on the machine tour at the same time.
    const auto dir
        = std::filesystem::temp_directory_path() / ("kwo-gallery-tour-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const GalleryTourResult result = RunGalleryTour(dir);
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(result.mProblems.empty()) << result.mProblems.front();
    std::map<std::string, std::set<std::string>> names;
    for (const auto& p : result.mWritten) {
        const std::string folder = p.parent_path().filename().string();
        // A picture called Index in the folder portrait adds "Index" to names["portrait"].
        names[folder].insert(p.stem().string());
        std::ifstream in(p, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        auto tex = Texture2D::FromImage(bytes);
        // Fatal, because the size checks below dereference the texture.
        ASSERT_TRUE(tex) << p;
        const bool portrait = folder == "portrait";
        EXPECT_EQ(tex->Width(), portrait ? 1080 : 1920) << p;
        EXPECT_EQ(tex->Height(), portrait ? 1920 : 1080) << p;
    }
    for (const char* folder : {"portrait", "landscape"}) {
        // Indexing by a folder that got no pictures adds an empty set, so a missing orientation
        // fails here name by name.
        EXPECT_TRUE(names[folder].count("Index")) << folder;
        for (const GalleryPageEntry& entry : GalleryPages())
            EXPECT_TRUE(names[folder].count(std::string(entry.name))) << folder << "/" << entry.name;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kwo::gallery
