/*
 * A tap on ChoiceButton runs OnChoice, which picks the language that is not current; the
 * connection lasts from Awake to OnDestroy.
 */
#include "app/scene/LanguageChoiceScript.h"

#include "app/scene/AppLanguage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConnectTo.h"

namespace kwo {

void LanguageChoiceScript::Awake()
{
    if (ChoiceButton)
        mClick = platform::ConnectTo(ChoiceButton->OnClick(), platform::Ref<LanguageChoiceScript>(this),
            &LanguageChoiceScript::OnChoice);
}

void LanguageChoiceScript::OnDestroy()
{
    mClick.Disconnect();
}

void LanguageChoiceScript::OnChoice()
{
    // Any current language other than English leads to English.
    app_language::Choose(
        app_language::Current() == LanguageId::English ? LanguageId::German : LanguageId::English);
}

} // namespace kwo
