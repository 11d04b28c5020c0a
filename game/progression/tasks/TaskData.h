#pragma once
// Task definitions: the kinds of progress that tasks count, the daily task sets (one per day
// slot) and the level-task chapters (one per map, plus the loop chapter -1).
#include <string>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "game/progression/tasks/TargetTransform.h"

enum class TaskType : int {
    LOG_PROCESS = 0,
    COLLECT_GEAR = 1,
    PLANT_TREES = 2,
    MACHINE_INPUT = 3,
    MACHINE_OUTPUT = 4,
    MAKE_UPGRADE = 5,
    GARAGE_PURCHASE = 6,
    MAKE_SHIP_DELIVERY = 7,
    FINISH_HOUSE = 8,
    RENT_HOUSE = 9,
    SELL_HOUSE = 10,
    FINISH_SPECIAL_BUILDING = 11,
    BLADE_UPGRADE = 12,
    BLADE_REPLACE = 13,
    OPEN_MACHINE = 14,
    OPEN_FORKLIFT = 15,
    GARAGE_PURCHASE_FREE_SKIN = 16,
    GET_HOUSE_SLOT = 17,
    GET_ORDER_SLOT = 18,
    CUT_TREE = 19,
    SELL_RESOURCE = 20,
    FINISH_FOREST = 21,
    TAKE_TRAILER = 22,
    OPEN_REALTOR = 23,
    UPGRADE_BLADE_POWER = 24,
    UPGRADE_LOADER_CAPACITY = 25,
    UPGRADE_HOUSE = 26,
    MACHINE_LEVELUP = 27,
    USE_BOOMERANG = 28,
};

TY_ENUM(TaskType, {TaskType::LOG_PROCESS, "LOG_PROCESS"}, {TaskType::COLLECT_GEAR, "COLLECT_GEAR"},
        {TaskType::PLANT_TREES, "PLANT_TREES"}, {TaskType::MACHINE_INPUT, "MACHINE_INPUT"},
        {TaskType::MACHINE_OUTPUT, "MACHINE_OUTPUT"}, {TaskType::MAKE_UPGRADE, "MAKE_UPGRADE"},
        {TaskType::GARAGE_PURCHASE, "GARAGE_PURCHASE"}, {TaskType::MAKE_SHIP_DELIVERY, "MAKE_SHIP_DELIVERY"},
        {TaskType::FINISH_HOUSE, "FINISH_HOUSE"}, {TaskType::RENT_HOUSE, "RENT_HOUSE"},
        {TaskType::SELL_HOUSE, "SELL_HOUSE"}, {TaskType::FINISH_SPECIAL_BUILDING, "FINISH_SPECIAL_BUILDING"},
        {TaskType::BLADE_UPGRADE, "BLADE_UPGRADE"}, {TaskType::BLADE_REPLACE, "BLADE_REPLACE"},
        {TaskType::OPEN_MACHINE, "OPEN_MACHINE"}, {TaskType::OPEN_FORKLIFT, "OPEN_FORKLIFT"},
        {TaskType::GARAGE_PURCHASE_FREE_SKIN, "GARAGE_PURCHASE_FREE_SKIN"},
        {TaskType::GET_HOUSE_SLOT, "GET_HOUSE_SLOT"}, {TaskType::GET_ORDER_SLOT, "GET_ORDER_SLOT"},
        {TaskType::CUT_TREE, "CUT_TREE"}, {TaskType::SELL_RESOURCE, "SELL_RESOURCE"},
        {TaskType::FINISH_FOREST, "FINISH_FOREST"}, {TaskType::TAKE_TRAILER, "TAKE_TRAILER"},
        {TaskType::OPEN_REALTOR, "OPEN_REALTOR"}, {TaskType::UPGRADE_BLADE_POWER, "UPGRADE_BLADE_POWER"},
        {TaskType::UPGRADE_LOADER_CAPACITY, "UPGRADE_LOADER_CAPACITY"},
        {TaskType::UPGRADE_HOUSE, "UPGRADE_HOUSE"}, {TaskType::MACHINE_LEVELUP, "MACHINE_LEVELUP"},
        {TaskType::USE_BOOMERANG, "USE_BOOMERANG"});

// Polymorphic: a task object keeps its row as the base and asks which kind it is.
struct BaseTaskStats {
    TaskType Type = TaskType::LOG_PROCESS;
    std::string Description;  // shown on the card and list, sent to analytics
    int NumberOfProcess = 0;  // steps needed

    virtual ~BaseTaskStats() = default;

protected:
    template <typename T>
    static void DescribeBase(engine::TypeBuilder<T>& t) {
        t.Field("Type", &BaseTaskStats::Type)
            .Field("Description", &BaseTaskStats::Description)
            .Field("NumberOfProcess", &BaseTaskStats::NumberOfProcess);
    }
};

struct DailyTaskStats : BaseTaskStats {
    int Reward = 0;           // money shown on the daily list
    bool IsOptional = false;  // optional tasks don't end the day

    static void Describe(engine::TypeBuilder<DailyTaskStats>& t) {
        DescribeBase(t);
        t.Field("Reward", &DailyTaskStats::Reward).Field("IsOptional", &DailyTaskStats::IsOptional);
    }
};

struct LevelTaskStats : BaseTaskStats {
    int Experience = 0;  // paid on claim
    int Money = 0;       // paid on claim
    std::string Render;  // sprite path of the card
    std::string Id;      // target filter, compared for the id-checked task types
    TargetTransform targetTransform = TargetTransform::NONE;
    std::string subTaskArrowId;
    bool showTaskLineArrow = false;
    std::string helpText;
    bool showHelpText = false;

    static void Describe(engine::TypeBuilder<LevelTaskStats>& t) {
        DescribeBase(t);
        t.Field("Experience", &LevelTaskStats::Experience)
            .Field("Money", &LevelTaskStats::Money)
            .Field("Render", &LevelTaskStats::Render)
            .Field("Id", &LevelTaskStats::Id)
            .Field("targetTransform", &LevelTaskStats::targetTransform)
            .Field("subTaskArrowId", &LevelTaskStats::subTaskArrowId)
            .Field("showTaskLineArrow", &LevelTaskStats::showTaskLineArrow)
            .Field("helpText", &LevelTaskStats::helpText)
            .Field("showHelpText", &LevelTaskStats::showHelpText);
    }
};

// The task rows live inside their set, which the configuration shares; a keeper of one task
// row can alias the set's shared pointer (std::shared_ptr<T>(set, &set->TaskStats[i])).
struct DailyTaskData {
    int Day = 0;  // the day slot this set serves
    std::vector<DailyTaskStats> TaskStats;

    static void Describe(engine::TypeBuilder<DailyTaskData>& t) {
        t.Field("Day", &DailyTaskData::Day).Field("TaskStats", &DailyTaskData::TaskStats);
    }
};

struct LevelTaskData {
    int ChapterIndex = 0;  // the map index this chapter serves, or -1 for the loop chapter
    std::vector<LevelTaskStats> TaskStats;

    static void Describe(engine::TypeBuilder<LevelTaskData>& t) {
        t.Field("ChapterIndex", &LevelTaskData::ChapterIndex).Field("TaskStats", &LevelTaskData::TaskStats);
    }
};
