/*
 * Keeps one process-wide table that turns a slot and generation back into an object pointer.
 * Constructing an Object takes a slot and records the pair in it; Invalidate, called by the
 * destructor or earlier by the scene, gives the slot back. Freed slots are reused, and the
 * generation stored in the entry tells old handles from new ones.
 */
#include "platform/scene/Object.h"

#include <vector>

namespace kwo::platform {

namespace {
struct Entry {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Entry> entries{Entry{}};
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
    int nextInstanceId = 1;
};
Table& T()
{
    static Table table;
    return table;
}
} // namespace

Object::Object()
{
    mInstanceId = T().nextInstanceId++;
    ObjectDB::Register(*this, mSlot, mGeneration);
}

Object::Object(const Object&)
    : Object()
{
}

const std::string& Object::Name() const
{
    static const std::string none;
    return none;
}

void Object::SetName(std::string) { }

Object::~Object()
{
    Invalidate();
}

void Object::Invalidate()
{
    // A zero slot means the object was taken out before, so the destructor may follow an earlier
    // Invalidate without freeing the slot twice.
    if (mSlot == 0)
        return;
    ObjectDB::Unregister(mSlot);
    mSlot = 0;
}

Object* ObjectDB::Resolve(uint32_t slot, uint32_t generation)
{
    Table& t = T();
    if (slot == 0 || slot >= t.entries.size())
        return nullptr;
    const Entry& e = t.entries[slot];
    // If slot 5 is freed at generation 1 and reused, its entry holds generation 2, so a handle {5,
    // 1} gives null.
    return e.generation == generation ? e.object : nullptr;
}

size_t ObjectDB::LiveCount()
{
    return T().live;
}

void ObjectDB::Register(Object& object, uint32_t& slot, uint32_t& generation)
{
    Table& t = T();
    if (t.freeSlots.empty()) {
        t.entries.push_back(Entry{});
        slot = static_cast<uint32_t>(t.entries.size() - 1);
    } else {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    }
    t.entries[slot].object = &object;
    generation = t.entries[slot].generation;
    ++t.live;
}

void ObjectDB::Unregister(uint32_t slot)
{
    Table& t = T();
    Entry& e = t.entries[slot];
    e.object = nullptr;
    // A new generation makes every old handle to this slot stale; skipping 0
    // keeps a zeroed handle from ever matching.
    if (++e.generation == 0)
        e.generation = 1;
    t.freeSlots.push_back(slot);
    --t.live;
}

} // namespace kwo::platform
