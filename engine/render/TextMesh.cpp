/*
 * Registers TextMesh with TY_REGISTER; the component itself is plain data.
 */
#include "engine/render/TextMesh.h"

TY_REGISTER(engine::TextMesh);
