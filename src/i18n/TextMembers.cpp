/*
 * Holds the process-wide list of registered types and its lock as function-local statics, built on
 * first use.
 */
#include "i18n/TextMembers.h"

#include <algorithm>

namespace kwo {

// The entry reference stays valid between EntryFor and this lock because the list owns entries by
// pointer.
void TextMembers::Add(Entry& entry, std::unique_ptr<Member> member)
{
    std::lock_guard lock(Mutex());
    const bool known = std::any_of(entry.members.begin(), entry.members.end(),
        [&](const std::unique_ptr<Member>& m) { return m->name == member->name; });
    if (!known)
        entry.members.push_back(std::move(member));
}

std::vector<std::unique_ptr<TextMembers::Entry>>& TextMembers::Entries()
{
    static std::vector<std::unique_ptr<Entry>> entries;
    return entries;
}

std::recursive_mutex& TextMembers::Mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace kwo
