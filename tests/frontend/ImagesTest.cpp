#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "frontend/Images.h"

namespace {
const std::string kFixture = std::string(TY_SOURCE_DIR) + "/tests/frontend/fixtures/content";
}

// Sprites are found with or without their folder and extension; a broken or missing one
// draws the magenta placeholder and says so once, however often it is asked for.
TEST(ImagesTest, SpritesLoadAndBadOnesGetOnePlaceholderWarning) {
    engine::Resources::SetRoot(kFixture);
    frontend::ImageLibrary lib;
    struct Case {
        const char* path;
        bool placeholder;
        int width;
        const char* warning;
    };
    const Case cases[] = {
        {"sprites/UI/Coin", false, 32, nullptr},
        {"UI/Coin.png", false, 32, nullptr},
        {"sprites/UI/Broken", true, 16, "can't be read"},
        {"sprites/UI/Gone", true, 16, "not found"},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        auto first = lib.Get(c.path);
        auto again = lib.Get(c.path);
        EXPECT_EQ(first, again) << c.path;
        EXPECT_EQ(first->placeholder, c.placeholder) << c.path;
        EXPECT_EQ(first->width, c.width) << c.path;
        EXPECT_EQ(first->rgba.size(), static_cast<size_t>(first->width * first->height * 4));
        if (c.warning) {
            EXPECT_EQ(log.Count(c.warning), 1u) << c.path;
            EXPECT_EQ(log.Count("placeholder"), 1u) << c.path;
        } else {
            EXPECT_EQ(log.Lines().size(), 0u) << c.path;
        }
    }
    // The coin's centre is opaque gold, its corner transparent.
    auto coin = lib.Get("sprites/UI/Coin");
    const uint8_t* centre = &coin->rgba[(16 * 32 + 16) * 4];
    EXPECT_EQ(centre[0], 240);
    EXPECT_EQ(centre[3], 255);
    EXPECT_EQ(coin->rgba[3], 0);
}

// A dropped image (its texture holds it) is let go and decoded again when asked for; a
// placeholder stays, so a missing image still warns only once.
TEST(ImagesTest, DroppedImagesAreDecodedAgainAndPlaceholdersStay) {
    engine::Resources::SetRoot(kFixture);
    frontend::ImageLibrary lib;
    struct Case {
        const char* path;
        size_t keptAfterDrop;
        size_t warningsAfterAgain;
    };
    const Case cases[] = {{"sprites/UI/Coin", 0, 0}, {"sprites/UI/Gone", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        frontend::ImageLibrary one;
        auto first = one.Get(c.path);
        one.Drop(c.path);
        EXPECT_EQ(one.size(), c.keptAfterDrop);
        engine::LogCapture log;
        auto again = one.Get(c.path);
        EXPECT_EQ(again->width, first->width);
        EXPECT_EQ(again->rgba, first->rgba);
        EXPECT_EQ(log.Count("placeholder"), c.warningsAfterAgain);
    }
    lib.Drop("sprites/UI/Never");  // never asked for: nothing happens
    EXPECT_EQ(lib.size(), 0u);
}

TEST(ImagesTest, PngRoundTrip) {
    frontend::Pixels p = frontend::PlaceholderPixels();
    auto file = std::filesystem::temp_directory_path() / ("ty-png-" + std::to_string(::getpid()) + "/shot.png");
    std::string error;
    ASSERT_TRUE(frontend::WritePng(file, p.width, p.height, p.rgba, error)) << error;
    frontend::Pixels back;
    ASSERT_TRUE(frontend::DecodeImageFile(file, back, error)) << error;
    EXPECT_EQ(back.width, p.width);
    EXPECT_EQ(back.rgba, p.rgba);
    EXPECT_FALSE(frontend::WritePng(file, 0, 0, {}, error));
    std::filesystem::remove_all(file.parent_path());
}
