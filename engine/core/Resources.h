#pragma once
// Content found by path under the content root, case-insensitively and without extension:
// "Prefabs/Item/Common/LOG" finds "prefabs/item/common/Log.prefab.json".
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// A resource path held by a field (prefab, sprite, sound, material, ...).
struct AssetPath {
    std::string path;
    bool empty() const { return path.empty(); }
    bool operator==(const AssetPath&) const = default;
};

// A parsed prefab file: one object tree, instantiated by the data layer.
struct Prefab {
    std::string path;  // as asked for
    std::string file;  // real file
    nlohmann::json root;
};

// Why `text` is not valid JSON, with the line and column: "line 3, column 12: ...".
std::string DescribeJsonError(std::string_view text);

class Resources {
public:
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    // `suffix` narrows the kind: ".prefab.json", ".scene.json", ".json", ".wav", ".png".
    // Paths that climb out of the root ("..") are refused.
    static std::optional<std::filesystem::path> Find(std::string_view path, std::string_view suffix = "");
    static bool Exists(std::string_view path, std::string_view suffix = "");
    // Parsed JSON; on failure the error names the file and why.
    static std::optional<nlohmann::json> LoadJson(std::string_view path, std::string* error = nullptr,
                                                  std::string_view suffix = ".json");
    static std::shared_ptr<Prefab> LoadPrefab(std::string_view path, std::string* error = nullptr);
    // Every resource path (as "folder/name", original case) under a folder.
    static std::vector<std::string> List(std::string_view folder, std::string_view suffix = "");
    // Registers an in-memory prefab (tests, generated content).
    static void AddPrefab(const std::string& path, nlohmann::json root);
    static void Rescan();
    static std::string Normalize(std::string_view path);
};

}  // namespace engine
