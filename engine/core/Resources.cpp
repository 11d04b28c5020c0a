/*
 * Finds content files under one root by a path that ignores case and may omit the extension, and
 * loads JSON and prefabs from them. The root is scanned into an index on the first lookup after it
 * is set or a rescan is asked for; Find and List read that index. LoadPrefab looks at prefabs
 * added in memory, then at those already loaded, and only then goes through Find and LoadJson. All
 * of this shares one static state.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

struct Entry {
    fs::path file;
    std::string relative;  // original case, without extension
    std::string ext;       // lower-case, all extensions: ".prefab.json"
};

struct ResState {
    fs::path root;
    bool scanned = false;
    // A multimap because files that differ only in extension, such as "Bat.png" and
    // "Bat.prefab.json", share the key "bat".
    std::multimap<std::string, Entry> index;  // lower-case path without extension -> files
    std::map<std::string, std::shared_ptr<Prefab>> prefabs;
    std::map<std::string, std::shared_ptr<Prefab>> memoryPrefabs;
};

ResState& S() {
    static ResState s;
    return s;
}

std::string Lower(std::string_view s) {
    std::string o(s);
    for (auto& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

void Scan() {
    auto& s = S();
    s.index.clear();
    // Set before the root is checked, so a missing root leaves an empty index instead of a new
    // scan on every lookup.
    s.scanned = true;
    std::error_code ec;
    if (s.root.empty() || !fs::is_directory(s.root, ec)) return;
    // The error_code overloads report a file system failure through ec instead of throwing; the
    // scan then ends with what it has found so far.
    for (auto it = fs::recursive_directory_iterator(s.root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        fs::path rel = fs::relative(it->path(), s.root, ec);
        std::string name = rel.filename().string();
        // Cuts at the first dot: "ui/Bat.prefab.json" is indexed under "ui/bat" with the extension
        // ".prefab.json".
        auto dot = name.find('.');
        std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
        std::string ext = dot == std::string::npos ? "" : Lower(name.substr(dot));
        std::string relNoExt = (rel.parent_path() / stem).generic_string();
        s.index.emplace(Lower(relNoExt), Entry{it->path(), relNoExt, ext});
    }
}

void EnsureScanned() {
    if (!S().scanned) Scan();
}

// Records the first error with its place; accepts every value otherwise.
struct ErrorFinder : nlohmann::json_sax<nlohmann::json> {
    std::size_t position = 0;
    std::string message;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception& e) override {
        position = pos;
        message = e.what();
        // False stops the parser, so the first error is the one kept.
        return false;
    }
};

}  // namespace

// Parses the text a second time, only to learn where and why it failed; LoadJson calls it after
// its own parse has been discarded.
std::string DescribeJsonError(std::string_view text) {
    ErrorFinder finder;
    nlohmann::json::sax_parse(text, &finder);
    if (finder.message.empty()) return "not valid JSON";
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." -> the part after the tag.
    std::string what = finder.message;
    if (auto close = what.find("] "); what.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
        what = what.substr(close + 2);
    if (what.find(" line ") != std::string::npos) return what;
    // Range errors (a number too large for a double) carry no place of their own.
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < finder.position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

std::string Resources::Normalize(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    while (!p.empty() && p.front() == '/') p.erase(p.begin());
    return p;
}

void Resources::SetRoot(const fs::path& root) {
    auto& s = S();
    s.root = root;
    // Only marks the index as stale; the next lookup scans. Loaded prefabs are dropped because
    // they came from the old root, while those added in memory stay. Anyone still holding a
    // dropped prefab keeps it alive through the shared pointer.
    s.scanned = false;
    s.prefabs.clear();
}

const fs::path& Resources::Root() { return S().root; }

void Resources::Rescan() {
    S().scanned = false;
    S().prefabs.clear();
}

// Tries the path as an indexed name first, then as a name with its extension. An empty suffix
// accepts any kind of file, and the first one indexed under the name wins.
std::optional<fs::path> Resources::Find(std::string_view pathIn, std::string_view suffix) {
    EnsureScanned();
    std::string path = Normalize(pathIn);
    // Refuse anything that climbs out of the content root.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        std::string_view part = std::string_view(path).substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Compares whole parts between slashes, so "a..b" is a valid name while "a/../b" is
        // refused.
        if (part == "..") {
            Log::Error("Resources: path '{}' leaves the content root; refused", pathIn);
            return std::nullopt;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    auto& s = S();
    std::string key = Lower(path);
    std::string want = Lower(suffix);
    auto pick = [&](const std::string& k) -> std::optional<fs::path> {
        auto [b, e] = s.index.equal_range(k);
        std::optional<fs::path> any;
        for (auto it = b; it != e; ++it) {
            if (want.empty() || it->second.ext == want) return it->second.file;
            // ".json" also matches ".prefab.json" only when asked for exactly; keep strict.
        }
        return any;
    };
    if (auto f = pick(key)) return f;
    // Given with its extension: strip it and match the extension too.
    auto slash = key.rfind('/');
    // Starts after the last slash so that a dot in a folder name isn't taken for an extension:
    // "v1.2/bat.json" splits into "v1.2/bat" and ".json".
    auto dot = key.find('.', slash == std::string::npos ? 0 : slash + 1);
    if (dot != std::string::npos) {
        std::string base = key.substr(0, dot);
        std::string ext = key.substr(dot);
        // A path with its extension must still be of the kind asked for.
        if (!want.empty() && ext != want) return std::nullopt;
        auto [b, e] = s.index.equal_range(base);
        for (auto it = b; it != e; ++it)
            if (it->second.ext == ext) return it->second.file;
    }
    return std::nullopt;
}

bool Resources::Exists(std::string_view path, std::string_view suffix) {
    // A prefab held in memory counts whatever suffix was asked for.
    if (S().memoryPrefabs.count(Lower(Normalize(path)))) return true;
    return Find(path, suffix).has_value();
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path, std::string* error, std::string_view suffix) {
    auto file = Find(path, suffix);
    if (!file) {
        if (error) *error = "resource '" + std::string(path) + "' not found under '" + S().root.string() + "'";
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open '" + file->string() + "'";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // With exceptions off, bad input comes back as a discarded value, and the text is still at
    // hand to describe the error.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = file->string() + ": " + DescribeJsonError(text);
        return std::nullopt;
    }
    return j;
}

// Returns null on failure and fills error when it is given. Failures aren't cached, so a later
// call tries again.
std::shared_ptr<Prefab> Resources::LoadPrefab(std::string_view path, std::string* error) {
    auto& s = S();
    std::string key = Lower(Normalize(path));
    // Checked first, so a prefab added in memory hides a file with the same path.
    if (auto it = s.memoryPrefabs.find(key); it != s.memoryPrefabs.end()) return it->second;
    if (auto it = s.prefabs.find(key); it != s.prefabs.end()) return it->second;
    auto file = Find(path, ".prefab.json");
    if (!file) {
        if (error) *error = "prefab '" + std::string(path) + "' not found";
        return nullptr;
    }
    // LoadJson searches the index again, so it gets the path relative to the root. That path
    // carries its full extension, which picks the exact file even with an empty suffix.
    auto j = LoadJson(file->lexically_relative(s.root).generic_string(), error, "");
    if (!j) return nullptr;
    auto p = std::make_shared<Prefab>(Prefab{std::string(path), file->string(), std::move(*j)});
    s.prefabs[key] = p;
    return p;
}

void Resources::AddPrefab(const std::string& path, nlohmann::json root) {
    // Adding under a path already in use replaces the entry; holders of the old prefab keep their
    // copy.
    S().memoryPrefabs[Lower(Normalize(path))] = std::make_shared<Prefab>(Prefab{path, "<memory:" + path + ">", std::move(root)});
}

std::vector<std::string> Resources::List(std::string_view folder, std::string_view suffix) {
    EnsureScanned();
    std::string f = Lower(Normalize(folder));
    // The closing slash keeps "ui" from matching "uikit/Bat". An empty folder stays empty and
    // matches everything, and subfolders are included.
    if (!f.empty() && f.back() != '/') f += '/';
    std::string want = Lower(suffix);
    std::vector<std::string> out;
    for (auto& [k, e] : S().index)
        if (k.rfind(f, 0) == 0 && (want.empty() || e.ext == want)) out.push_back(e.relative);
    // Sorted first because unique removes only neighbours. With no suffix, "Bat.png" and
    // "Bat.json" both give "Bat", which is listed once.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace engine
