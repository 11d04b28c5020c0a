/*
 * Gives each object a numbered slot through which weak handles find it. The constructor takes a
 * slot and its current generation; MarkDead drops the liveness token and then gives the slot back,
 * at the latest from the destructor. The free list and live count sit in one table shared by all
 * objects.
 */
#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {
using Slot = detail::ObjectSlots::Slot;
struct SlotTable {
    std::vector<Slot>& slots = detail::ObjectSlots::Slots();
    std::vector<uint32_t> free;
    size_t live = 0;
};
SlotTable& Table() {
    static SlotTable t;
    return t;
}
int g_nextInstanceId = 1;
}  // namespace

namespace detail {
uint32_t ObjectSlots::Acquire(Object* o, uint32_t& generationOut) {
    auto& t = Table();
    uint32_t idx;
    if (!t.free.empty()) {
        idx = t.free.back();
        t.free.pop_back();
    } else {
        idx = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    t.slots[idx].obj = o;
    generationOut = t.slots[idx].generation;
    ++t.live;
    return idx;
}

void ObjectSlots::Release(uint32_t index) {
    auto& t = Table();
    if (index == 0 || index >= t.slots.size() || !t.slots[index].obj) return;
    t.slots[index].obj = nullptr;
    // Skip 0 on wrap: 0 means "never set".
    if (++t.slots[index].generation == 0) t.slots[index].generation = 1;
    t.free.push_back(index);
    --t.live;
}

size_t ObjectSlots::LiveCount() { return Table().live; }
}  // namespace detail

Object::Object() : alive_(std::make_shared<char>(0)), instanceId_(g_nextInstanceId++) {
    slot_ = detail::ObjectSlots::Acquire(this, generation_);
}

Object::~Object() { MarkDead(); }

void Object::MarkDead() {
    // The token is the guard: a second call must not release a slot that a newer object may have
    // taken since.
    if (!alive_) return;
    alive_.reset();
    detail::ObjectSlots::Release(slot_);
}

}  // namespace engine
