#include "ui/VerticalLayoutGroupScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace kwo {

using platform::LayoutElement;
using platform::VerticalLayoutGroup;

void VerticalLayoutGroupScript::OnDestroy()
{
    if (mCounted.on)
        --msAwake.Value();
    mCounted.on = false;
}

void VerticalLayoutGroupScript::Awake()
{
    if (!mCounted.on)
        ++msAwake.Value();
    mCounted.on = true;
    // A row cloned from a template already carries the copied group and
    // element; a second group on one object would fight the first.
    platform::GameObject& go = GetGameObject();
    VerticalLayoutGroup* vlg = go.GetComponent<VerticalLayoutGroup>();
    if (!vlg)
        vlg = go.AddComponent<VerticalLayoutGroup>();
    LayoutElement* lec = go.GetComponent<LayoutElement>();
    if (!lec)
        lec = go.AddComponent<LayoutElement>();
    mVlg = vlg;
    mLec = lec;
    if (!vlg)
        return;
    vlg->SetChildForceExpandHeight(ChildForceExpandHeight);
    vlg->SetChildForceExpandWidth(ChildForceExpandWidth);
    vlg->SetChildAlignment(ChildAlignment);
    vlg->SetPadding(platform::RectOffset{Left, Right, Top, Buttom});
    vlg->SetSpacing(Spacing);
}

void VerticalLayoutGroupScript::Update()
{
    VerticalLayoutGroup* vlg = mVlg.Get();
    LayoutElement* lec = mLec.Get();
    if (!vlg || !lec)
        return;
    if (AdjustHeightFlag) {
        const float preferred = vlg->PreferredHeight();
        // The comparison limits the forced canvas update to frames where the preferred height
        // differs from the published one; without it every frame would force one.
        if (lec->MinHeight() != preferred) {
            lec->SetMinHeight(preferred);
            platform::Canvas::ForceUpdateCanvases();
        }
    }
    if (AdjustWidthFlag) {
        const float preferred = vlg->PreferredWidth();
        if (lec->MinWidth() != preferred) {
            lec->SetMinWidth(preferred);
            platform::Canvas::ForceUpdateCanvases();
        }
    }
}

} // namespace kwo
