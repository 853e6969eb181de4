// The gallery's table of pages, in the order the index shows them. Each
// row's builder lives in its own file of this folder; a row's last number
// is where its page splits into the landscape columns (GalleryPage.h).
#include "gallery/GalleryPage.h"

namespace kwo::gallery {

// With the declarations here instead of in headers, a mismatch with a page's own file shows only
// at linking: each function must be defined in this namespace with this signature, which the
// table's function pointers need too.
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

// The fields are positional: name, title, builder, seconds, tour step, split. A row with a split
// but no tour step needs the nullptr in between; fields left out take their defaults, so
// DigitsPage has no step and splits at 0. Open looks names up and takes the first match, and the
// tour names its pictures after them, so each must be unique and differ from Index.
const GalleryPageEntry kPages[] = {
    {"ScenePage", "Szene und Kamera", &BuildScenePage, 1.f, nullptr, -160.f},
    {"SpritePage", "Sprites und Atlanten", &BuildSpritePage, 1.f, nullptr, -60.f},
    {"FrameAniPage", "Bildanimation", &BuildFrameAniPage, 0.7f, nullptr, 330.f},
    {"DigitsPage", "Ziffernanzeige", &BuildDigitsPage, 0.8f},
    {"VideoPage", "Video", &BuildVideoPage, 0.f, &TourVideoPage, 100.f},
    {"TransformAnimationPage", "Transform-Animation", &BuildTransformAnimationPage, 0.25f, nullptr, 60.f},
    {"PageMovePage", "Seitenschieber", &BuildPageMovePage, 0.3f, &TourPageMovePage},
    {"ButtonsPage", "Knöpfe in der Szene", &BuildButtonsPage, 1.2f, &TourButtonsPage, 130.f},
    {"TextPage", "Text in der Szene", &BuildTextPage, 1.f, nullptr, 60.f},
    {"EffectsPage", "Effekte und Ebenen", &BuildEffectsPage, 0.6f, &TourEffectsPage, 60.f},
    {"SoundPage", "Kl\xc3\xa4nge", &BuildSoundPage, 0.f, &TourSoundPage, 100.f},
    {"LanguagePage", "Sprachen", &BuildLanguagePage, 0.2f, &TourLanguagePage, 520.f},
    {"ScoreListPage", "Bestenliste", &BuildScoreListPage, 0.2f, &TourScoreListPage, -420.f},
    {"ShowcasePage", "Alles zusammen", &BuildShowcasePage, 1.3f},
};

} // namespace

// Positions in this span are what Open takes and mOpen stores. The array is static, so views of
// its names stay valid after a page closes.
std::span<const GalleryPageEntry> GalleryPages()
{
    return kPages;
}

} // namespace kwo::gallery
