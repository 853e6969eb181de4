// The account screens show their wait and error messages in one text
// element each, shown or hidden as a whole; these helpers keep that in one
// place and tolerate a label that the scene left unset. The messages are
// written in German and shown in the user's language.
#pragma once

#include "i18n/InternationalizationScript.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Text.h"

#include <string>
#include <string_view>

namespace kwo::message_label {

inline void Show(const platform::Ref<platform::Text>& label)
{
    if (label)
        label->GetGameObject().SetActive(true);
}

inline void Show(const platform::Ref<platform::Text>& label, std::string_view text)
{
    if (!label)
        return;
    label->SetText(InternationalizationScript::TranslateLiteral(text));
    label->GetGameObject().SetActive(true);
}

inline void SetText(const platform::Ref<platform::Text>& label, std::string_view text)
{
    if (label)
        label->SetText(InternationalizationScript::TranslateLiteral(text));
}

inline void Hide(const platform::Ref<platform::Text>& label)
{
    if (label)
        label->GetGameObject().SetActive(false);
}

inline bool IsShown(const platform::Ref<platform::Text>& label)
{
    return label && label->GetGameObject().ActiveSelf();
}

} // namespace kwo::message_label
