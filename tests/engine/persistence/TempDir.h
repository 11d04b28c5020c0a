/*
 * Gives persistence tests an isolated folder on disk that lives as long as its TempDir object, and
 * plain functions to write, read and count what ends up there. The folder name is built from the
 * running test, so construct the object while a test is executing.
 */
#pragma once
// A fresh folder per test, removed afterwards, plus small file helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace engine::test {

class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        static int counter = 0;
        std::string name = std::string("ty-persist-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // Parameterised tests have slashes in their names, which would otherwise turn one folder
        // into nested ones.
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        // Process ids get reused, so a leftover folder of the same name is emptied first.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(TY_SOURCE_DIR) / "tests/engine/persistence/fixtures" / name;
}

// Files in the folder whose name starts with `prefix`.
inline int CountStartingWith(const std::filesystem::path& dir, const std::string& prefix) {
    int n = 0;
    // Looks at direct entries only, and a subfolder with the prefix counts too.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}

}  // namespace engine::test
