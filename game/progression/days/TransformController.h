#pragma once
// Moves its object to a position chosen by the day slot, at start and at every new day.
#include <vector>

#include "engine/core/Engine.h"

class TransformController : public engine::Component {
public:
    struct TransformData {
        int Day = 1;
        engine::Vector3 Position{0, 0, 0};
        static void Describe(engine::TypeBuilder<TransformData>& t) {
            t.Field("Day", &TransformData::Day).Field("Position", &TransformData::Position);
        }
    };

    std::vector<TransformData> datas;

    static void Describe(engine::TypeBuilder<TransformController>& t) {
        t.Field("datas", &TransformController::datas);
        t.Method("CheckPosition", &TransformController::CheckPosition);
    }

    void Start() override;
    void CheckPosition();
    // The entry of the current slot, else the last; null when there is none (logged).
    const TransformData* FindData() const;
};
