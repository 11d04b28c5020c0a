/*
 * Names the kinds of place a level task can point at, and pairs each value with its text name.
 * LevelTaskStats holds one such value, and TaskIndicator compares it with the value on its markers
 * to find the transform to point at.
 */
#pragma once
// Where the guidance of a level task points; stored in the task rows and in every marker.
#include "engine/core/FieldCodecs.h"

// Explicit numbers keep the existing values unchanged when an entry is inserted or moved.
enum class TargetTransform : int {
    HARVESTER = 0,
    UPGRADE_CENTER = 1,
    BLADE_REPLACE = 2,
    UNLOCKOBJECT_DEBARKER = 3,
    DEBARKER = 4,
    PLANTER = 5,
    UNLOCKOBJECT_CANTING_MACHINE = 6,
    CANTING_MACHINE = 7,
    GARAGE = 8,
    UNLOCKOBJECT_FORKLIFT_DEBARKER = 9,
    UNLOCKOBJECT_RESAW = 10,
    RESAW = 11,
    BUILDING = 12,
    SHIP = 13,
    SELL_POINT = 14,
    TRAILER_POINT = 15,
    OFFICE = 16,
    FORKLIFT = 17,
    SPECIAL_BUILDING = 18,
    // Default of a task row; on a marker it makes that marker a fallback when no exact match
    // exists.
    NONE = 19,
};

// A new enumerator needs its own entry here as well.
TY_ENUM(TargetTransform, {TargetTransform::HARVESTER, "HARVESTER"},
        {TargetTransform::UPGRADE_CENTER, "UPGRADE_CENTER"},
        {TargetTransform::BLADE_REPLACE, "BLADE_REPLACE"},
        {TargetTransform::UNLOCKOBJECT_DEBARKER, "UNLOCKOBJECT_DEBARKER"},
        {TargetTransform::DEBARKER, "DEBARKER"}, {TargetTransform::PLANTER, "PLANTER"},
        {TargetTransform::UNLOCKOBJECT_CANTING_MACHINE, "UNLOCKOBJECT_CANTING_MACHINE"},
        {TargetTransform::CANTING_MACHINE, "CANTING_MACHINE"}, {TargetTransform::GARAGE, "GARAGE"},
        {TargetTransform::UNLOCKOBJECT_FORKLIFT_DEBARKER, "UNLOCKOBJECT_FORKLIFT_DEBARKER"},
        {TargetTransform::UNLOCKOBJECT_RESAW, "UNLOCKOBJECT_RESAW"}, {TargetTransform::RESAW, "RESAW"},
        {TargetTransform::BUILDING, "BUILDING"}, {TargetTransform::SHIP, "SHIP"},
        {TargetTransform::SELL_POINT, "SELL_POINT"}, {TargetTransform::TRAILER_POINT, "TRAILER_POINT"},
        {TargetTransform::OFFICE, "OFFICE"}, {TargetTransform::FORKLIFT, "FORKLIFT"},
        {TargetTransform::SPECIAL_BUILDING, "SPECIAL_BUILDING"}, {TargetTransform::NONE, "NONE"});
