// The gallery's table of pages, in the order the index shows them. Each
// row's builder lives in its own file of this folder.
#include "gallery/GalleryPage.h"

namespace kwo::gallery {

// The table needs just the addresses of these functions. Each signature must match
// GalleryPageBuilder or GalleryTourStep, and the definition must lie directly in kwo::gallery, not
// in an unnamed namespace, or the link fails.
void BuildScenePage(GalleryPage& page);
void BuildTransformAnimationPage(GalleryPage& page);
void BuildPageMovePage(GalleryPage& page);
void TourPageMovePage(platform::Harness& h, GalleryPage& page);
void BuildButtonsPage(GalleryPage& page);
void BuildSoundPage(GalleryPage& page);
void TourSoundPage(platform::Harness& h, GalleryPage& page);
void BuildLanguagePage(GalleryPage& page);
void TourLanguagePage(platform::Harness& h, GalleryPage& page);
void BuildScoreListPage(GalleryPage& page);
void TourScoreListPage(platform::Harness& h, GalleryPage& page);
void BuildTextPage(GalleryPage& page);
void BuildEffectsPage(GalleryPage& page);
void TourEffectsPage(platform::Harness& h, GalleryPage& page);
void BuildShowcasePage(GalleryPage& page);
void TourButtonsPage(platform::Harness& h, GalleryPage& page);
void BuildSpritePage(GalleryPage& page);
void BuildFrameAniPage(GalleryPage& page);
void BuildDigitsPage(GalleryPage& page);
void BuildVideoPage(GalleryPage& page);
void TourVideoPage(platform::Harness& h, GalleryPage& page);

namespace {

// Row order sets both the number shown in the index and the position Open takes, so inserting a
// row shifts those after it. Names must stay unique: Open by name stops at the first match, and
// the tour names its pictures after them. Fields left out take their defaults: ScenePage runs for
// 1 second with no tour step, while VideoPage asks for 0 extra seconds after TourVideoPage.
const GalleryPageEntry kPages[] = {
    {"ScenePage", "Szene und Kamera", &BuildScenePage},
    {"SpritePage", "Sprites und Atlanten", &BuildSpritePage},
    {"FrameAniPage", "Bildanimation", &BuildFrameAniPage, 0.7f},
    {"DigitsPage", "Ziffernanzeige", &BuildDigitsPage, 0.8f},
    {"VideoPage", "Video", &BuildVideoPage, 0.f, &TourVideoPage},
    {"TransformAnimationPage", "Transform-Animation", &BuildTransformAnimationPage, 0.25f},
    {"PageMovePage", "Seitenschieber", &BuildPageMovePage, 0.3f, &TourPageMovePage},
    {"ButtonsPage", "Knöpfe in der Szene", &BuildButtonsPage, 1.2f, &TourButtonsPage},
    {"TextPage", "Text in der Szene", &BuildTextPage},
    {"EffectsPage", "Effekte und Ebenen", &BuildEffectsPage, 0.6f, &TourEffectsPage},
    {"SoundPage", "Kl\xc3\xa4nge", &BuildSoundPage, 0.f, &TourSoundPage},
    {"LanguagePage", "Sprachen", &BuildLanguagePage, 0.2f, &TourLanguagePage},
    {"ScoreListPage", "Bestenliste", &BuildScoreListPage, 0.2f, &TourScoreListPage},
    {"ShowcasePage", "Alles zusammen", &BuildShowcasePage, 1.3f},
};

} // namespace

// The span takes its length from the array, so a new row needs no count changed. The array is
// static, so the entries and their names can be referred to for the whole run.
std::span<const GalleryPageEntry> GalleryPages()
{
    return kPages;
}

} // namespace kwo::gallery
