#pragma once
// The rules the game relies on in its configuration: lengths it divides or schedules by are
// positive, shares and angles stay in range, every key the game looks up has a row, keyed
// tables have no duplicate keys, and the save file name cannot point outside the data folder.
#include <string>
#include <vector>

class GameConfig;

class GameConfigValidator {
public:
    // Every broken rule, one line each, naming the field and row:
    // "GameConfig.Buildings[2].Id: duplicate id 'House_1'". Empty when the configuration is sound.
    static std::vector<std::string> Validate(const GameConfig& config);
};
