// What the named-lock instructions (YIBreakIfBusy, YIBreakIfNew,
// YIWaitIfBusy) do alike with their registries and their holders, kept in
// one place so the three cannot disagree on how a scope is keyed, looked up
// or cleaned away, or on how long a holder stays bound. Each instruction
// keeps its own registry and lock; these helpers expect that lock held.
#pragma once

#include "tasks/CoroutineProperties.h"
#include "tasks/CoroutineScheduler.h"
#include "tasks/FinishedCoRCallback.h"
#include "tasks/Forward.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace kwo::busy_names {

// The scope of a name: the yielding task's scheduler, or 0 for the whole process.
inline uint64_t ScopeKey(bool includeAllCorsFlag, const CoroutineScheduler& cors)
{
    return includeAllCorsFlag ? 0 : cors.UniqueId();
}

// The record of a name in a scope, or null.
template <class Dict> auto* Find(Dict& dict, uint64_t scopeKey, const std::string& id)
{
    using Record = typename Dict::mapped_type::mapped_type;
    using Pointer = std::conditional_t<std::is_const_v<Dict>, const Record*, Record*>;
    auto scope = dict.find(scopeKey);
    if (scope == dict.end())
        return Pointer(nullptr);
    auto record = scope->second.find(id);
    return record == scope->second.end() ? Pointer(nullptr) : &record->second;
}

// Deletes the record of a name when isOwn says it is the caller's, and the
// scope once its last name is gone.
template <class Dict, class IsOwn>
void Erase(Dict& dict, uint64_t scopeKey, const std::string& id, IsOwn isOwn)
{
    auto scope = dict.find(scopeKey);
    if (scope == dict.end())
        return;
    auto record = scope->second.find(id);
    if (record != scope->second.end() && isOwn(record->second))
        scope->second.erase(record);
    if (scope->second.empty())
        dict.erase(scope);
}

// Binds the instruction to the task until it ends, is stopped or restarts:
// then onFinished runs on it. The callback holds the
// instruction, so the name stays taken even when the body lets go of the
// object at its next yield.
template <class Instruction>
void HoldUntilFinished(Instruction& instruction, const CorpPtr& corp, const void* tag,
    void (Instruction::*onFinished)(const CorpPtr&))
{
    std::shared_ptr<IYieldInstruction> self = instruction.shared_from_this();
    corp->AddFinishedCoRCallback(kwo::FinishedCoRCallback(&instruction, tag,
        [self, onFinished](const CorpPtr& c) { (static_cast<Instruction*>(self.get())->*onFinished)(c); }));
}

// Undoes HoldUntilFinished (a task that is gone has nothing to undo).
template <class Instruction> void LetGo(Instruction& instruction, const CorpPtr& corp, const void* tag)
{
    if (corp)
        corp->RemoveFinishedCoRCallback(kwo::FinishedCoRCallback(&instruction, tag, {}));
}

} // namespace kwo::busy_names
