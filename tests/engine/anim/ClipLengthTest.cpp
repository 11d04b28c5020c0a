/*
 * Reads clips from JSON by their described fields and checks that the reader refuses a length of 0
 * or -1, naming field and value in the context's error.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationClip.h"

using namespace engine;

// A clip of no length would finish before it started: its waiters never see it play.
TEST(ClipLengthTest, ALengthOfZeroOrLessIsAContentError) {
    for (const char* length : {"0", "-1"}) {
        AnimationClip clip;
        LoadContext ctx;
        ctx.file = "clip.json";
        std::string json = std::string(R"({"name": "Work", "length": )") + length + "}";
        EXPECT_FALSE(ReadRecordFields(&clip, TypeOf<AnimationClip>(), Json::parse(json), ctx)) << length;
        EXPECT_NE(ctx.error.find("field 'length': must be above 0.0, got " + std::string(length)), std::string::npos)
            << ctx.error;
    }
    AnimationClip clip;
    LoadContext ctx;
    // The bound itself is excluded but small fractions pass, and the name may be left out.
    EXPECT_TRUE(ReadRecordFields(&clip, TypeOf<AnimationClip>(), Json::parse(R"({"length": 0.25})"), ctx)) << ctx.error;
    EXPECT_FLOAT_EQ(clip.length, 0.25f);
}
