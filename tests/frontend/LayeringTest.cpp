#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

// The game, the engine and the runner never include SDL, GL, ImGui or the front end, so
// headless runs execute exactly the same code as the window (CMake refuses links as well).
TEST(LayeringTest, OnlyTheFrontEndIncludesWindowLibraries) {
    const std::regex forbidden(R"(^\s*#\s*include\s*[<"](SDL|GL/|KHR/|imgui|backends/|stb_|frontend/))");
    std::vector<std::string> offenders;
    int files = 0;
    for (const char* dir : {"engine", "game", "app/runner"}) {
        fs::path root = fs::path(TY_SOURCE_DIR) / dir;
        ASSERT_TRUE(fs::is_directory(root)) << root;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            auto ext = e.path().extension();
            if (ext != ".h" && ext != ".cpp") continue;
            ++files;
            std::ifstream in(e.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n)
                if (std::regex_search(line, forbidden)) offenders.push_back(e.path().string() + ":" + std::to_string(n));
        }
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(offenders.empty()) << ::testing::PrintToString(offenders);
}
