#pragma once
// Whether a furniture order of the carpenter is being made.
enum class FurnitureOrderState : int { IDLE = 0, IN_PROGRESS = 1 };
