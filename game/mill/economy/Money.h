#pragma once
// A money token on the money point: collected by the loader, it flies to it and pays out.
//
// For now the collection flight only; the money point's pile and the sell points come with the
// mill.
#include "engine/core/Engine.h"

class Money : public engine::Component {
public:
    int amount = 1;

    static void Describe(engine::TypeBuilder<Money>& t) { t.Field("amount", &Money::amount); }

    bool IsCollected() const { return collected_; }
    // Takes the token once: it rises, then homes in on `point` and credits its amount there.
    void Collect(engine::Transform* point);

    void OnEnable() override { collected_ = false; }

private:
    void Credit();
    bool collected_ = false;
};
