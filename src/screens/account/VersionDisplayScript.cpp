/*
 * Shows or hides the version label on a click and hides it again when its time is up. Each click
 * starts VisibleCoR on mCors, which Update drives; the label's active state is the only record of
 * whether it is shown.
 */
#include "screens/account/VersionDisplayScript.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"
#include "platform/ui/Text.h"
#include "tasks/CoroutineBody.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/YIBreakIfNew.h"
#include "tasks/YIWaitForSecondsRealTime.h"

namespace kwo {

using platform::Ref;

namespace {

void SetShown(const Ref<platform::Text>& version, bool shown)
{
    if (version)
        version->GetGameObject().SetActive(shown);
}

} // namespace

VersionDisplayScript::VersionDisplayScript() = default;

void VersionDisplayScript::Awake()
{
    // Hidden whatever state the scene gave it, so the first click shows it.
    SetShown(Version, false);
    if (VisibleButton) {
        const Ref<VersionDisplayScript> self(this);
        mVisibleConnection
            = platform::ConnectTo(VisibleButton->OnClick(), self, &VersionDisplayScript::OnVisible);
    }
}

void VersionDisplayScript::Update()
{
    mCors->Update(UpdateType::NORMAL);
}

void VersionDisplayScript::OnDestroy()
{
    // Disconnected first, so no click can start a coroutine on the disposed scheduler.
    mVisibleConnection.Disconnect();
    mCors->Dispose();
}

bool VersionDisplayScript::IsVersionShown() const
{
    return Version && Version->GetGameObject().ActiveSelf();
}

void VersionDisplayScript::OnVisible()
{
    mCors->StartCoroutine(
        CoroutineBody::Bind(Ref<VersionDisplayScript>(this), &VersionDisplayScript::VisibleCoR));
}

CorRunner VersionDisplayScript::VisibleCoR()
{
    co_yield YIBreakIfNew("VisibleCoR");
    SetShown(Version, !IsVersionShown());
    // Asked again after the switch: a label just hidden, or none set at all, skips the wait.
    if (IsVersionShown())
        co_yield std::make_shared<YIWaitForSecondsRealTime>(mcVisibleDuration);
    SetShown(Version, false);
}

} // namespace kwo
