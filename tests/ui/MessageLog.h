// A component that notes the pointer and button messages its object hears,
// in order, for tests of who was told what.
#pragma once

#include "platform/scene/Behaviour.h"
#include "ui/Messages.h"
#include "ui/OnButtonScript.h"

#include <string>
#include <vector>

namespace kwo::testing {

class MessageLog : public platform::Behaviour<MessageLog> {
public:
    // The flags are copied while the message is handled, because the script's own flags change
    // afterwards. This lets a test compare a press with the release that followed it.
    struct ButtonSeen {
        bool pressed, held, exit, slideOn;
    };
    std::vector<std::string> mNames;
    std::vector<ButtonSeen> mButtons;

    static void RegisterMessages(platform::MessageTable<MessageLog>& t)
    {
        t.Add(msg::OnMouseDown, &MessageLog::Down);
        t.Add(msg::OnMouseUp, &MessageLog::Up);
        t.Add(msg::OnMouseEnter, &MessageLog::Enter);
        t.Add(msg::OnMouseExit, &MessageLog::Exit);
        t.Add(msg::OnPmMouseDown, &MessageLog::PmDown);
        t.Add(msg::OnPmMouseUp, &MessageLog::PmUp);
        t.Add(msg::OnPmMouseHold, &MessageLog::PmHold);
        t.Add(msg::OnButton, &MessageLog::OnButton);
    }
    void Down() { mNames.emplace_back(msg::OnMouseDown); }
    void Up() { mNames.emplace_back(msg::OnMouseUp); }
    void Enter() { mNames.emplace_back(msg::OnMouseEnter); }
    void Exit() { mNames.emplace_back(msg::OnMouseExit); }
    void PmDown() { mNames.emplace_back(msg::OnPmMouseDown); }
    void PmUp() { mNames.emplace_back(msg::OnPmMouseUp); }
    void PmHold() { mNames.emplace_back(msg::OnPmMouseHold); }
    // A null sender still adds a name but no flags, and the other messages add names only. Indexes
    // in the two lists therefore need not match: OnMouseDown followed by OnButton from a live
    // sender gives two names, with the flags at mButtons[0].
    void OnButton(platform::Ref<OnButtonScript> b)
    {
        mNames.emplace_back(msg::OnButton);
        if (b)
            mButtons.push_back(
                {b->ButtonPressedFlag, b->ButtonHeldFlag, b->ButtonExitFlag, b->SlideButtonOnFlag});
    }
    // Both lists are emptied together, so later counts cover only what arrives after this call.
    void Clear()
    {
        mNames.clear();
        mButtons.clear();
    }
};

} // namespace kwo::testing
