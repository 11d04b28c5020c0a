/*
 * Holds a string with its size, colour and anchor as a component, and describes those fields for
 * reflection. It has no drawing code of its own.
 */
#pragma once
// Text drawn in the world (labels over machines and stations).
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"

namespace engine {
// Ordered by row, then column: value / 3 gives the row and value % 3 the column, so LowerLeft is
// 6, row 2 and column 0.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
}  // namespace engine

// The pairs are written out by hand, so a new anchor has to be added here as well as to the enum.
TY_ENUM(engine::TextAnchor, {engine::TextAnchor::UpperLeft, "UpperLeft"},
        {engine::TextAnchor::UpperCenter, "UpperCenter"}, {engine::TextAnchor::UpperRight, "UpperRight"},
        {engine::TextAnchor::MiddleLeft, "MiddleLeft"}, {engine::TextAnchor::MiddleCenter, "MiddleCenter"},
        {engine::TextAnchor::MiddleRight, "MiddleRight"}, {engine::TextAnchor::LowerLeft, "LowerLeft"},
        {engine::TextAnchor::LowerCenter, "LowerCenter"}, {engine::TextAnchor::LowerRight, "LowerRight"});

namespace engine {

class TextMesh : public Component {
public:
    std::string text;
    float size = 1;  // world units per line
    Color color = Color::White();
    TextAnchor anchor = TextAnchor::MiddleCenter;
    static void Describe(TypeBuilder<TextMesh>& t) {
        t.Field("text", &TextMesh::text);
        t.Field("size", &TextMesh::size);
        t.Field("color", &TextMesh::color);
        t.Field("anchor", &TextMesh::anchor);
    }
};

}  // namespace engine
