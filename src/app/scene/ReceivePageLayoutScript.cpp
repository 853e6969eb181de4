#include "app/scene/ReceivePageLayoutScript.h"

#include "app/scene/PageFrame.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "ui/Theme.h"

#include <algorithm>

namespace kwo {

namespace {

// A strip across the column [left, right] (shares of the page's width),
// `height` tall, its lower edge `bottom` above the page's lower edge.
void Strip(platform::RectTransform& rt, float left, float right, float height, float bottom)
{
    rt.SetAnchors({left, 0.f}, {right, 0.f});
    rt.SetPivot({0.5f, 0.f});
    rt.SetSizeDelta({-2.f * theme::kMargin, height});
    rt.SetAnchoredPosition({0.f, bottom});
}

} // namespace

bool ReceivePageLayoutScript::IsLandscape() const
{
    const auto* page = GetGameObject().GetComponent<platform::RectTransform>();
    if (!page)
        return false;
    const platform::Vector2 size = page->RectSize();
    return size.x > size.y;
}

void ReceivePageLayoutScript::Start()
{
    LayOut(IsLandscape());
}

void ReceivePageLayoutScript::Update()
{
    const bool landscape = IsLandscape();
    if (mLaidOutShape != (landscape ? 1 : 0))
        LayOut(landscape);
}

void ReceivePageLayoutScript::LayOut(bool landscapeFlag)
{
    mLaidOutShape = landscapeFlag ? 1 : 0;
    const float bar = page_frame::ButtonBarHeight();
    const float top = theme::kHeaderHeight + theme::kMargin;
    // Bottom up: marks, percentage and hint. In portrait they stand across
    // the page just above the button bar and the picture takes what is left
    // above them; in landscape they stand in the middle of the room beside
    // the picture.
    const float left = landscapeFlag ? mcLandscapeAreaShare : 0.f;
    float marksBottom = bar;
    if (landscapeFlag) {
        const auto* page = GetGameObject().GetComponent<platform::RectTransform>();
        const float room = page ? page->RectSize().y - top - bar : 0.f;
        const float stack = mcHintHeight + mcProgressHeight + mcMarksHeight;
        marksBottom += std::max(0.f, (room - stack) * 0.5f);
    }
    const float progressBottom = marksBottom + mcMarksHeight;
    const float hintBottom = progressBottom + mcProgressHeight;
    if (Marks)
        Strip(*Marks, left, 1.f, mcMarksHeight - 16.f, marksBottom + 8.f);
    if (Progress)
        Strip(*Progress, left, 1.f, mcProgressHeight, progressBottom);
    if (Hint)
        Strip(*Hint, left, 1.f, mcHintHeight, hintBottom);
    if (!CameraArea)
        return;
    if (!landscapeFlag) {
        CameraArea->StretchToParent(
            theme::kMargin, hintBottom + mcHintHeight + theme::kSpacing, theme::kMargin, top);
        return;
    }
    CameraArea->SetAnchors({0.f, 0.f}, {left, 1.f});
    CameraArea->SetPivot({0.5f, 0.5f});
    CameraArea->SetOffsetMin({theme::kMargin, bar});
    CameraArea->SetOffsetMax({0.f, -top});
}

} // namespace kwo
