/*
 * Draws one frame of a 3D scene with OpenGL in instanced batches: a depth map seen from the light
 * first, then the lit colour image, then unlit lines and particles. Init builds the programs,
 * meshes and depth targets, and Render draws nothing but a clear until that has succeeded. In a
 * frame, Render fits the light's matrix, gathers the batches, uploads changed merged meshes, runs
 * one of two shadow passes and ends with ColorPass. The passes meet in three members that must
 * agree: sampleTex_, lightViewProj_ and shadowBias_ describe the depth map the colour pass reads.
 */
#include "frontend/Renderer3D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace frontend {
namespace {

// The light's transform is affine (an orthographic projection), so three rows of it do and
// its w is always 1. Primitive meshes have no colour stream: aColor is then the constant white.
//
// Lighting is worked out per vertex: a software rasterizer shades every pixel on the CPU, and
// the meshes are low-poly with flat faces (where per vertex is the same) or smooth round ones.
// The pixel only samples the shadow map and mixes. Built twice, like the fragment stage: with
// TEXTURED the texture's colour multiplies the lit colour and the glow is added after.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iMvp0;
layout(location = 5) in vec4 iMvp1;
layout(location = 6) in vec4 iMvp2;
layout(location = 7) in vec4 iMvp3;
layout(location = 8) in vec4 iLight0;
layout(location = 9) in vec4 iLight1;
layout(location = 10) in vec4 iLight2;
layout(location = 11) in vec4 iNormal0;
layout(location = 12) in vec4 iNormal1;
layout(location = 13) in vec4 iNormal2;
layout(location = 14) in vec4 iColor;
layout(location = 15) in vec4 iUv;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 vBase;  // rgb: lit by the ambient light (plus the glow when untextured); a: alpha
out vec4 vLit;   // rgb: what the sun adds where nothing shades it; a: the sun's strength
out vec3 vShadow;
#ifdef TEXTURED
out vec2 vUv;
out vec3 vEmission;
#endif
void main() {
    vec4 p = vec4(aPos, 1.0);
    gl_Position = mat4(iMvp0, iMvp1, iMvp2, iMvp3) * p;
    vShadow = vec3(dot(iLight0, p), dot(iLight1, p), dot(iLight2, p)) * 0.5 + 0.5;
    vec3 n = normalize(mat3(iNormal0.xyz, iNormal1.xyz, iNormal2.xyz) * aNormal);
    float lit = max(dot(n, uToLight), 0.0);
    vec4 color = iColor * aColor;
    vec3 emission = vec3(iNormal0.w, iNormal1.w, iNormal2.w);
#ifdef TEXTURED
    vUv = aUv * iUv.zw + iUv.xy;
    vEmission = emission;
    vBase = vec4(color.rgb * uAmbient, color.a);
#else
    vBase = vec4(color.rgb * uAmbient + emission, color.a);
#endif
    vLit = vec4(color.rgb * uLightColor * lit, lit);
}
)";

// A vertex facing away from the sun has vLit.a at 0, so the map is not read where the light adds
// nothing, and points outside the light's box count as lit. The strength sets how dark a full
// shadow gets: at 0.6 a fully shaded pixel keeps 1 - 0.6 * (1 - 0) = 0.4 of the sun's part.
const char* kMeshFs = R"(
in vec4 vBase;
in vec4 vLit;
in vec3 vShadow;
#ifdef TEXTURED
in vec2 vUv;
in vec3 vEmission;
uniform sampler2D uTexture;
#endif
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowsOn;
uniform float uShadowBias;
out vec4 fragColor;
void main() {
    float shadow = 1.0;
    if (uShadowsOn > 0.5 && vLit.a > 0.0) {
        vec3 p = vShadow;
        if (all(greaterThan(p, vec3(0.0))) && all(lessThan(p, vec3(1.0))))
            shadow = texture(uShadowMap, vec3(p.xy, p.z - uShadowBias));
    }
    vec3 rgb = vBase.rgb + vLit.rgb * (1.0 - uShadowStrength * (1.0 - shadow));
#ifdef TEXTURED
    vec4 t = texture(uTexture, vUv);
    fragColor = vec4(rgb * t.rgb + vEmission, vBase.a * t.a);
#else
    fragColor = vec4(rgb, vBase.a);
#endif
}
)";

// The light's rows sit at locations 8 to 10 as in the mesh shader, so the same vertex arrays serve
// both passes.
const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 8) in vec4 iLight0;
layout(location = 9) in vec4 iLight1;
layout(location = 10) in vec4 iLight2;
void main() {
    vec4 p = vec4(aPos, 1.0);
    gl_Position = vec4(dot(iLight0, p), dot(iLight1, p), dot(iLight2, p), 1.0);
}
)";

// Empty because the depth targets have no colour attachment: the fixed depth write is the whole
// result.
const char* kShadowFs = R"(#version 330 core
void main() {}
)";

// Locations 1 and 2 mean colour and uv here, not normal and uv as in the mesh shader, so this
// program needs flatVao_ and not a mesh's vertex array.
const char* kFlatVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFlatFs = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// Returns a shader the caller must delete, or 0 with the driver's log in error. Nothing is left
// allocated on failure.
GLuint Compile(GLenum kind, const char* src, std::string& error) {
    GLuint s = gl::CreateShader(kind);
    gl::ShaderSource(s, 1, &src, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader compile failed: ") + log;
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

// Returns a linked program, or 0 with error set. Each failing path deletes what was made before
// it, so the caller has only the returned program to look after.
GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        gl::DeleteShader(v);
        return 0;
    }
    GLuint p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    gl::LinkProgram(p);
    // A shader attached to a program is only marked for deletion here and goes away with the
    // program, so this holds for a good link and a failed one alike.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    GLint ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link failed: ") + log;
        gl::DeleteProgram(p);
        return 0;
    }
    return p;
}

// Gives -1 for a name the program does not have, and GL ignores a uniform set at -1. ColorPass
// relies on this when it sets uTexture on the untextured program.
GLint U(GLuint program, const char* name) { return gl::GetUniformLocation(program, name); }
// With a buffer bound, GL reads the pointer argument of the attribute and draw calls as a byte
// offset into that buffer.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Copies in column order, which is how the vertex shader puts its mat4 together from iMvp0 to
// iMvp3.
void Put(float* out, const Matrix4& m) { std::memcpy(out, &m[0][0], 16 * sizeof(float)); }
// The first three rows of an affine transform.
void PutRows(float* out, const Matrix4& m) {
    // The matrix is indexed column first, so this transposes: r = 1, c = 3 writes m[3][1], the y
    // translation, to out[7]. The shader can then get each coordinate with one dot product.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out[r * 4 + c] = m[c][r];
}
Matrix4 ModelOf(const Instance& in) {
    Matrix4 m;
    std::memcpy(&m[0][0], in.model, sizeof in.model);
    return m;
}

}  // namespace

// Makes the GL objects on the first call and refills the same ones later, so a rebuilt merged mesh
// keeps its names. The vertex array is left bound, and the caller has to unbind it.
void Renderer3D::Upload(GpuMesh& m, const void* vertices, size_t vertexCount, bool colored,
                        const std::vector<uint32_t>& indices) {
    const auto stride = static_cast<GLsizei>(colored ? sizeof(ColorVertex) : sizeof(MeshVertex));
    if (!m.vao) {
        gl::GenVertexArrays(1, &m.vao);
        gl::GenBuffers(1, &m.vbo);
        gl::GenBuffers(1, &m.ibo);
    }
    // Has to come before the attribute and index buffer calls, because the bound vertex array is
    // what records them.
    gl::BindVertexArray(m.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * static_cast<size_t>(stride)), vertices,
                   GL_STATIC_DRAW);
    // Both vertex kinds start with position, normal and uv.
    static_assert(offsetof(ColorVertex, normal) == offsetof(MeshVertex, normal) &&
                  offsetof(ColorVertex, uv) == offsetof(MeshVertex, uv));
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, normal)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, uv)));
    // Without this stream attribute 3 stays disabled, and the shader reads the constant that
    // ColorPass sets.
    if (colored) {
        gl::EnableVertexAttribArray(3);
        gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(ColorVertex, color)));
    }
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                   GL_STATIC_DRAW);
    // Only the enabling and the once-per-instance step are fixed here. The pointers of these
    // twelve slots depend on the pass and the batch, so PointInstances must set them before each
    // draw.
    for (GLuint a = 4; a <= 15; ++a) {
        gl::EnableVertexAttribArray(a);
        gl::VertexAttribDivisor(a, 1);
    }
    m.count = static_cast<GLsizei>(indices.size());
}

// Uploads just the merged meshes whose generation differs from the one last sent, at every detail
// level. It must run after Gather and before any pass draws them.
void Renderer3D::SyncMerged() {
    const auto& merged = list_.merged();
    if (mergedGpu_.size() < merged.size()) {
        mergedGpu_.resize(merged.size());
        // New slots start at generation 0, so a merged mesh is sent once its generation is
        // something else. The arrays grow but do not shrink before Release.
        mergedGeneration_.resize(merged.size(), 0);
    }
    for (size_t i = 0; i < merged.size(); ++i) {
        if (mergedGeneration_[i] == merged[i].generation) continue;
        for (size_t d = 0; d < static_cast<size_t>(kDetailLevels); ++d)
            Upload(mergedGpu_[i][d], merged[i].vertices[d].data(), merged[i].vertices[d].size(), true,
                   merged[i].indices[d]);
        mergedGeneration_[i] = merged[i].generation;
    }
    // A later index buffer bind would otherwise be recorded in the last mesh's vertex array.
    gl::BindVertexArray(0);
}

// Needs a current GL context with its functions loaded. Returns false, with error set and
// everything released, if a program fails to build; a missing shadow map is not a failure.
bool Renderer3D::Init(std::string& error) {
    // The version directive must come before all other shader code, so it is put in front here
    // together with the define that picks the textured variant.
    const std::string plain = "#version 330 core\n", textured = "#version 330 core\n#define TEXTURED\n";
    meshProgram_ = Link((plain + kMeshVs).c_str(), (plain + kMeshFs).c_str(), error);
    // Each program is built only if the one before it was, so a non-zero flatProgram_ proves that
    // all four exist and error keeps the first failure.
    texturedProgram_ = meshProgram_ ? Link((textured + kMeshVs).c_str(), (textured + kMeshFs).c_str(), error) : 0;
    shadowProgram_ = texturedProgram_ ? Link(kShadowVs, kShadowFs, error) : 0;
    flatProgram_ = shadowProgram_ ? Link(kFlatVs, kFlatFs, error) : 0;
    if (!flatProgram_) {
        Release();
        return false;
    }
    gl::GenBuffers(1, &instanceVbo_);
    gl::GenBuffers(1, &shadowVbo_);
    // One counter runs over shapes and details: with three levels, i = 7 would be shape 2, detail
    // 1.
    for (int i = 0; i < kShapeCount * kDetailLevels; ++i) {
        MeshData data = BuildMesh(static_cast<Shape>(i / kDetailLevels), i % kDetailLevels);
        Upload(meshes_[i / kDetailLevels][i % kDetailLevels], data.vertices.data(), data.vertices.size(), false,
               data.indices);
    }
    gl::GenVertexArrays(1, &flatVao_);
    gl::GenBuffers(1, &flatVbo_);
    // The pointers recorded here refer to flatVbo_ by name, so ColorPass can refill that buffer as
    // often as it likes without setting them again.
    gl::BindVertexArray(flatVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), Offset(offsetof(FlatVertex, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), Offset(offsetof(FlatVertex, color)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), Offset(offsetof(FlatVertex, uv)));
    gl::BindVertexArray(0);

    // Read once, so a later change of light.shadowResolution does nothing until the next Init. A
    // request of 100 gives 256 and one of 8192 gives 4096.
    shadowSize_ = std::clamp(light.shadowResolution, 256, 4096);
    work_ = 0;
    workW_[0] = workH_[0] = shadowSize_;
    workW_[1] = workH_[1] = 0;  // made when first needed
    if (!MakeDepthTarget(shadowTex_[0], shadowFbo_[0], shadowSize_, shadowSize_)) {
        engine::Log::Warning("Renderer: no shadow map on this GL; drawing without shadows");
        light.shadows = false;
    }
    // Maps from an earlier Init are gone, so both caches must forget them. The zero size makes
    // WorldShadowPass allocate the kept map on its first use.
    kept_.Invalidate();
    keptW_ = keptH_ = 0;
    shadowCache_.Invalidate();
    ready_ = true;
    return true;
}

// Creates the texture and framebuffer, or gives existing ones new storage, so it also serves to
// resize. The old depths are lost and the caller must draw them again. On false the names stay in
// tex and fbo for Release to delete.
bool Renderer3D::MakeDepthTarget(GLuint& tex, GLuint& fbo, int width, int height) {
    if (!tex) gl::GenTextures(1, &tex);
    gl::BindTexture(GL_TEXTURE_2D, tex);
    // 16 bits: a step is a few millimetres of the light's box, far under the bias (about
    // 0.2 % of the box's depth), and half the memory of the 32 bits a 24-bit depth takes.
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                   nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // A border depth of 1 passes the LEQUAL test for any reference up to 1, so filtering across
    // the map's edge brings in light and not shadow.
    const float border[4] = {1, 1, 1, 1};
    gl::TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // The sampler2DShadow in the mesh shader needs a comparing texture: a lookup then returns how
    // far the test passed, 1 for lit and 0 for shaded, and not the stored depth.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!fbo) gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    // There is no colour attachment, so colour drawing and reading are turned off for this
    // framebuffer.
    gl::DrawBuffer(GL_NONE);
    gl::ReadBuffer(GL_NONE);
    const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    return complete;
}

// Needs the context that owns the objects to be current, and does nothing if GL was never loaded.
// The names go back to 0, so it can be called twice, after a half-finished Init, or before a new
// one.
void Renderer3D::Release() {
    if (!gl::Loaded()) return;
    for (auto& levels : meshes_)
        for (GpuMesh& m : levels) {
            if (m.vao) gl::DeleteVertexArrays(1, &m.vao);
            if (m.vbo) gl::DeleteBuffers(1, &m.vbo);
            if (m.ibo) gl::DeleteBuffers(1, &m.ibo);
            m = {};
        }
    for (auto& levels : mergedGpu_)
        for (GpuMesh& m : levels) {
            if (m.vao) gl::DeleteVertexArrays(1, &m.vao);
            if (m.vbo) gl::DeleteBuffers(1, &m.vbo);
            if (m.ibo) gl::DeleteBuffers(1, &m.ibo);
        }
    mergedGpu_.clear();
    mergedGeneration_.clear();
    if (flatVao_) gl::DeleteVertexArrays(1, &flatVao_);
    for (GLuint* b : {&flatVbo_, &instanceVbo_, &shadowVbo_})
        if (*b) gl::DeleteBuffers(1, b);
    for (int i = 0; i < 2; ++i) {
        if (shadowFbo_[i]) gl::DeleteFramebuffers(1, &shadowFbo_[i]);
        if (shadowTex_[i]) gl::DeleteTextures(1, &shadowTex_[i]);
        shadowFbo_[i] = shadowTex_[i] = 0;
        workW_[i] = workH_[i] = 0;
    }
    if (keptFbo_) gl::DeleteFramebuffers(1, &keptFbo_);
    if (keptTex_) gl::DeleteTextures(1, &keptTex_);
    keptFbo_ = keptTex_ = sampleTex_ = 0;
    keptW_ = keptH_ = 0;
    kept_.Invalidate();
    for (GLuint* p : {&meshProgram_, &texturedProgram_, &shadowProgram_, &flatProgram_})
        if (*p) gl::DeleteProgram(*p);
    meshProgram_ = texturedProgram_ = shadowProgram_ = flatProgram_ = 0;
    flatVao_ = flatVbo_ = instanceVbo_ = shadowVbo_ = 0;
    ready_ = false;
}

// Points the instance slots at the batch that starts at instance first, because the draw call used
// here has no start instance of its own. The mesh's vertex array and the pass's instance buffer
// must both be bound already: each pointer call records the buffer bound at that moment.
void Renderer3D::PointInstances(size_t first, bool shadow) {
    if (shadow) {
        // The shadow buffer holds only the light's rows; the colour pass's other instance
        // streams point at them too, so every enabled stream stays inside a buffer.
        const auto stride = static_cast<GLsizei>(kShadowFloats * sizeof(float));
        size_t base = first * kShadowFloats * sizeof(float);
        for (GLuint loc = 4; loc <= 15; ++loc) {
            // Location 9, for example, takes row 1, which is 16 bytes into the instance. Slots
            // outside 8 to 10 are not read by the shadow shader and take row 0.
            const size_t row = loc >= 8 && loc <= 10 ? loc - 8 : 0;
            gl::VertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + row * 4 * sizeof(float)));
        }
        return;
    }
    size_t base = first * sizeof(GpuInstance);
    auto at = [&](GLuint loc, size_t offset) {
        gl::VertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance), Offset(base + offset));
    };
    // Each slot holds four floats, so column 2 of mvp goes to location 6 from 32 bytes into the
    // field. The order must match the locations declared in the mesh vertex shader.
    for (GLuint c = 0; c < 4; ++c) at(4 + c, offsetof(GpuInstance, mvp) + c * 4 * sizeof(float));
    for (GLuint c = 0; c < 3; ++c) at(8 + c, offsetof(GpuInstance, light) + c * 4 * sizeof(float));
    for (GLuint c = 0; c < 3; ++c) at(11 + c, offsetof(GpuInstance, normal) + c * 4 * sizeof(float));
    at(14, offsetof(GpuInstance, color));
    at(15, offsetof(GpuInstance, uv));
}

// Calls beforeGl once if it is set: after the shadow passes and just before the window's
// framebuffer is cleared, or before the plain clear when there is nothing to draw.
void Renderer3D::Render(engine::Engine& engine, engine::Camera* camera, int width, int height,
                        const std::function<void()>& beforeGl) {
    Color clear = camera ? camera->backgroundColor : Color(0.45f, 0.62f, 0.80f, 1);
    if (!ready_ || !camera || width <= 0 || height <= 0) {
        if (beforeGl) beforeGl();
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::Viewport(0, 0, width, height);
        gl::ClearColor(clear.r, clear.g, clear.b, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    ViewSetup view;
    view.viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
    viewProj_ = view.viewProjection;
    view.cameraPosition = camera->transform()->position();
    view.cameraForward = camera->transform()->forward();
    view.shadows = light.shadows;
    // The clamp keeps the tangent finite and above zero, since it is divided by on the next line.
    // At 1080 pixels and 60 degrees, 540 / 0.577 gives about 935 pixels for one unit at distance
    // 1.
    float tanHalf = std::tan(std::clamp(camera->VerticalFieldOfView(), 1.0f, 179.0f) * engine::math::kDeg2Rad * 0.5f);
    view.pixelsPerUnit = static_cast<float>(height) * 0.5f / tanHalf;
    view.lodPixels = light.lodPixels;
    // Shadows need not reach past the far plane, and a shorter box gives finer texels.
    float dist = std::min(camera->farClipPlane, light.shadowDistance);
    view.fixedShadowBox = light.shadows && light.worldShadowBox;
    // Gather needs a light matrix before WorldShadowPass can update the kept one, so it gets the
    // matrix of the last update, or the camera's box while none has been fitted.
    if (view.fixedShadowBox && kept_.fitted())
        lightViewProj_ = kept_.light();
    else
        lightViewProj_ = FitShadowMatrix(view.cameraPosition, camera->transform()->rotation(),
                                         camera->VerticalFieldOfView(), camera->aspect(), camera->nearClipPlane, dist,
                                         light.direction, shadowSize_);
    view.lightViewProjection = lightViewProj_;
    view.lightDirection = light.direction;
    view.shadowDistance = dist;
    list_.Gather(engine, view);
    SyncMerged();

    color_ = shadow_ = {};
    // The default is the map that follows the camera. WorldShadowPass replaces the texture, bias
    // and matrix when it can use the map of the world.
    sampleTex_ = shadowTex_[work_];
    shadowBias_ = 0.002f;
    if (light.shadows && view.fixedShadowBox) {
        std::array<Vector3, 8> corners;
        const float t = std::tan(std::clamp(camera->VerticalFieldOfView(), 1.0f, 170.0f) * engine::math::kDeg2Rad * 0.5f);
        const engine::Quaternion rot = camera->transform()->rotation();
        size_t k = 0;
        // Fills the near four corners, then the far four, in camera space before the rotation.
        // With a 90 degree view t is 1, so at aspect 2 and z = 10 the last corner is (20, 10, 10).
        for (float z : {camera->nearClipPlane, camera->farClipPlane})
            for (float sy : {-1.0f, 1.0f})
                for (float sx : {-1.0f, 1.0f})
                    corners[k++] = view.cameraPosition + rot * Vector3(sx * z * t * camera->aspect(), sy * z * t, z);
        WorldShadowPass(corners, ShadowRadius(camera->VerticalFieldOfView(), camera->aspect(), camera->nearClipPlane, dist));
    } else if (light.shadows) {
        ShadowPass();
    }
    if (beforeGl) beforeGl();
    ColorPass(view, clear, width, height);
}

// Sets the state both shadow passes share. Callers bind their target first, clear after it, and
// turn the polygon offset off when done.
void Renderer3D::BeginShadowDraw() {
    // Clearing obeys the depth mask too, so with writes off the clear that follows would leave the
    // old depths.
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LESS);
    // Faces towards the light only: half the fill. (Storing the far faces instead would lose
    // the shadow of anything resting on the ground: its bottom sits at the ground's depth.)
    gl::Enable(GL_CULL_FACE);
    gl::FrontFace(GL_CW);
    gl::CullFace(GL_BACK);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, by twice the triangle's slope plus four of the
    // smallest depth steps, so that a lit surface does not shade itself.
    gl::PolygonOffset(2.0f, 4.0f);
    gl::UseProgram(shadowProgram_);
}

// Draws the batches into the bound depth target. The matrix is a parameter because the kept map
// and the piece copied from it cover different parts of the world.
void Renderer3D::DrawCasters(const std::vector<Batch>& batches, const Matrix4& lightViewProjection) {
    shadowGpu_.clear();
    shadowFirst_.clear();
    size_t count = 0;
    for (const Batch& b : batches) {
        // Batches of 3, 0 and 5 instances start at 0, 3 and 3. Empty ones are recorded too, so
        // that the index matches batches in the draw loop.
        shadowFirst_.push_back(count);
        count += b.instances.size();
    }
    shadowGpu_.resize(count * kShadowFloats);
    float* out = shadowGpu_.data();
    for (const Batch& b : batches)
        for (const Instance& in : b.instances) {
            PutRows(out, lightViewProjection * ModelOf(in));
            out += kShadowFloats;
        }
    gl::BindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
    // Gives the buffer a new store on each call, so a second call in the same frame does not
    // disturb the draws already issued.
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowGpu_.size() * sizeof(float)), shadowGpu_.data(),
                   GL_STREAM_DRAW);
    for (size_t i = 0; i < batches.size(); ++i) {
        if (batches[i].instances.empty()) continue;
        const GpuMesh& m = Mesh(batches[i]);
        if (!m.vao) continue;
        gl::BindVertexArray(m.vao);
        PointInstances(shadowFirst_[i], true);
        auto n = static_cast<GLsizei>(batches[i].instances.size());
        gl::DrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, n);
        shadow_.triangles += static_cast<long>(n) * m.count / 3;
        ++shadow_.draws;
    }
}

// Draws the map that follows the camera, or leaves last time's map in place when neither the
// casters nor the light's matrix call for a redraw.
void Renderer3D::ShadowPass() {
    const auto& batches = list_.shadowBatches();
    if (!shadowCache_.NeedsRedraw(batches, list_.merged(), lightViewProj_)) {
        shadow_.kept = true;
        return;
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[work_]);
    // Uses the target's own size and not shadowSize_, because WorldShadowPass may have grown it or
    // switched work_ to the other one.
    gl::Viewport(0, 0, workW_[work_], workH_[work_]);
    BeginShadowDraw();
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    DrawCasters(batches, lightViewProj_);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Keeps one map of the static casters and redraws only the part that changed, then draws moving
// casters over a copy so that the kept depths stay untouched. If the kept map cannot be made, it
// switches worldShadowBox off and later frames use ShadowPass.
void Renderer3D::WorldShadowPass(const std::array<Vector3, 8>& corners, float radius) {
    shadowCache_.Invalidate();  // the follow-the-camera map is not kept up meanwhile
    // Gives the world map the same texel size as the camera's box would have: radius 40 at 2048
    // texels is 80 / 2048, about 0.04 units.
    const float texel = 2 * radius / static_cast<float>(shadowSize_);
    KeptShadow::Rect dirty = kept_.Update(list_.staticCasters(), light.direction, texel, light.maxShadowSize);
    if (kept_.width() != keptW_ || kept_.height() != keptH_) {
        keptW_ = kept_.width();
        keptH_ = kept_.height();
        if (!MakeDepthTarget(keptTex_, keptFbo_, keptW_, keptH_)) {
            engine::Log::Warning("Renderer: no {}x{} shadow map on this GL; shadows follow the camera", keptW_, keptH_);
            light.worldShadowBox = false;
            return;
        }
        engine::Log::Info("Renderer: shadow map of the world {} x {} texels", keptW_, keptH_);
        // New storage has no depths yet, so whatever part Update asked for, the whole map must be
        // drawn.
        dirty = {0, 0, keptW_, keptH_};
    }
    // The same bias in metres as the box that follows the camera.
    shadowBias_ = 0.002f * ShadowDepthRange(radius) / std::max(kept_.depthRange(), 1.0f);
    // The bias above is a fraction of the depth range, hence the rescaling: if the camera's box
    // were 100 deep and the world's 400, 0.002 would become 0.0005, which is 0.2 units in both.
    if (!dirty.empty()) {
        gl::BindFramebuffer(GL_FRAMEBUFFER, keptFbo_);
        gl::Viewport(0, 0, keptW_, keptH_);
        BeginShadowDraw();
        // From half the map upwards it is redrawn whole. In a map of 1000 x 1000, a dirty part of
        // 800 x 700 doubles to 1,120,000, which is over 1,000,000.
        const bool all = dirty.area() * 2 >= static_cast<long>(keptW_) * keptH_;
        shadow_.redrawn = all ? static_cast<long>(keptW_) * keptH_ : dirty.area();
        if (!all) {
            // The scissor limits the clear as well as the draws, so it must be on before the clear
            // or the depths outside the dirty part would be lost.
            gl::Enable(GL_SCISSOR_TEST);
            gl::Scissor(dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
        }
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        // The batches stay for reuse with their memory. Those left without instances this time are
        // skipped by DrawCasters.
        for (Batch& b : keptBatches_) b.instances.clear();
        for (const StaticCaster& c : list_.staticCasters()) {
            if (!all) {
                const KeptShadow::Rect r = kept_.RectOf(c.center, c.radius);
                // Rectangles exclude their x1 and y1, so two that only touch do not overlap. A
                // caster that reaches into the dirty part must be drawn again even if it has not
                // changed, as its depths there were cleared.
                if (r.x1 <= dirty.x0 || r.x0 >= dirty.x1 || r.y1 <= dirty.y0 || r.y0 >= dirty.y1) continue;
            }
            auto it = std::find_if(keptBatches_.begin(), keptBatches_.end(), [&](const Batch& b) {
                return b.shape == c.shape && b.merged == c.merged && b.detail == c.detail;
            });
            if (it == keptBatches_.end()) {
                it = keptBatches_.emplace(keptBatches_.end());
                it->shape = c.shape;
                it->merged = c.merged;
                it->detail = c.detail;
            }
            // The depth pass reads nothing of an instance but its model matrix.
            std::memcpy(it->instances.emplace_back().model, c.model, sizeof c.model);
        }
        DrawCasters(keptBatches_, kept_.light());
        gl::Disable(GL_SCISSOR_TEST);
        gl::Disable(GL_POLYGON_OFFSET_FILL);
    }
    shadow_.kept = dirty.empty();
    sampleTex_ = keptTex_;
    lightViewProj_ = kept_.light();

    // Moving casters: over a copy of the kept map's texels the view can show.
    const auto& moving = list_.shadowBatches();
    const KeptShadow::Rect view = moving.empty() ? KeptShadow::Rect{}
                                                 : kept_.ViewRect(corners, list_.viewFloor(), list_.viewCeiling());
    if (!view.empty()) {
        const int w = view.x1 - view.x0, h = view.y1 - view.y0;
        // Switches to the other target, so this frame does not write into the map that was sampled
        // when moving casters were last drawn.
        work_ ^= 1;
        int& workW = workW_[work_];
        int& workH = workH_[work_];
        if (w > workW || h > workH) {
            // Grown in steps, never shrunk: the view's footprint changes as the camera turns.
            workW = std::max(workW, (w + 255) / 256 * 256);
            // Rounds up to a multiple of 256: a height of 300 gives 555 / 256 = 2, so 512, while
            // 256 stays 256. Taking the larger of old and new keeps one side from shrinking when
            // only the other grows.
            workH = std::max(workH, (h + 255) / 256 * 256);
            if (!MakeDepthTarget(shadowTex_[work_], shadowFbo_[work_], workW, workH)) {
                work_ ^= 1;  // keep to the one that was made
                gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
                return;
            }
        }
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, keptFbo_);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_[work_]);
        gl::DepthMask(GL_TRUE);
        // Copies texel for texel to the target's corner; depth can only be copied with GL_NEAREST.
        // The scissor test would cut the copy too, so it has to be off here.
        gl::BlitFramebuffer(view.x0, view.y0, view.x1, view.y1, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_[work_]);
        gl::Viewport(0, 0, workW, workH);
        BeginShadowDraw();
        gl::Enable(GL_SCISSOR_TEST);
        // Only w by h texels were copied. The rest of the target holds older depths, so the
        // casters are kept out of it.
        gl::Scissor(0, 0, w, h);
        // The viewport spans the whole target, so the matrix must as well, even where that is more
        // than the view needs. A view from x = 100 to 400 in a target 512 wide gets the light for
        // 100 to 612.
        lightViewProj_ = kept_.LightFor({view.x0, view.y0, view.x0 + workW, view.y0 + workH});
        DrawCasters(moving, lightViewProj_);
        gl::Disable(GL_SCISSOR_TEST);
        gl::Disable(GL_POLYGON_OFFSET_FILL);
        // From here the texture and lightViewProj_ both describe the copy; changing one without
        // the other would shift the shadows.
        sampleTex_ = shadowTex_[work_];
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws either the opaque or the transparent batches, in list order, from the instance buffer that
// ColorPass has filled and left bound.
void Renderer3D::DrawColor(bool transparent) {
    GLuint current = 0;
    size_t first = 0;
    for (const Batch& b : list_.batches()) {
        size_t start = first;
        // Counts skipped batches too, since the buffer holds them all. With batches of 4, 2 and 3
        // where the second is transparent, the third still starts at 6.
        first += b.instances.size();
        if (b.transparent != transparent) continue;
        const GpuMesh& m = Mesh(b);
        if (!m.vao) continue;
        const bool textured = !b.texture.empty();
        const GLuint program = textured ? texturedProgram_ : meshProgram_;
        // Uniforms belong to their program, so switching back and forth keeps the values ColorPass
        // set on each.
        if (program != current) gl::UseProgram(current = program);
        if (textured) gl::BindTexture(GL_TEXTURE_2D, textures_.Get(b.texture, true).id);
        gl::BindVertexArray(m.vao);
        PointInstances(start, false);
        auto n = static_cast<GLsizei>(b.instances.size());
        gl::DrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, n);
        color_.triangles += static_cast<long>(n) * m.count / 3;
        ++color_.draws;
    }
}

// Draws the final image to the window's framebuffer. Opaque batches come first and write depth;
// transparent ones and then the flats are tested against it without writing, so they do not hide
// each other.
void Renderer3D::ColorPass(const ViewSetup& view, const Color& clear, int width, int height) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, width, height);
    gl::ClearColor(clear.r, clear.g, clear.b, 1);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    // The engine's space is left-handed: outward faces come out clockwise on screen.
    gl::FrontFace(GL_CW);
    gl::Disable(GL_BLEND);

    // light.direction is the way the light travels, and the shader wants the way back to it. It
    // must not be zero, because a zero vector cannot be normalized.
    Vector3 toLight = -glm::normalize(light.direction);
    float lc[3] = {light.color.r, light.color.g, light.color.b};
    float ac[3] = {light.ambient.r, light.ambient.g, light.ambient.b};
    for (GLuint program : {texturedProgram_, meshProgram_}) {
        gl::UseProgram(program);
        gl::Uniform3fv(U(program, "uToLight"), 1, &toLight[0]);
        gl::Uniform3fv(U(program, "uLightColor"), 1, lc);
        gl::Uniform3fv(U(program, "uAmbient"), 1, ac);
        gl::Uniform1f(U(program, "uShadowStrength"), light.shadowStrength);
        gl::Uniform1f(U(program, "uShadowsOn"), light.shadows ? 1.0f : 0.0f);
        gl::Uniform1f(U(program, "uShadowBias"), shadowBias_);
        gl::Uniform1i(U(program, "uTexture"), 0);
        gl::Uniform1i(U(program, "uShadowMap"), 1);
    }
    // Primitive meshes have no colour stream; they read this instead.
    gl::VertexAttrib4f(3, 1, 1, 1, 1);
    // Unit 1 matches uShadowMap above. Unit 0 is made active again because the colour draws bind
    // their textures without choosing a unit.
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, sampleTex_);
    gl::ActiveTexture(GL_TEXTURE0);

    // Every instance's transforms, in batch order.
    const auto& batches = list_.batches();
    gpu_.clear();
    for (const Batch& b : batches)
        for (const Instance& in : b.instances) {
            GpuInstance& g = gpu_.emplace_back();
            Matrix4 model = ModelOf(in);
            Put(g.mvp, viewProj_ * model);
            PutRows(g.light, lightViewProj_ * model);
            for (int c = 0; c < 3; ++c) {
                // Rotation times scale: the inverse transpose is the rotation over the squared scale.
                Vector3 col(model[c]);
                // A column (2, 0, 0) over 4 gives 0.5, the inverse of its scale. An axis scaled to
                // zero gives a zero column here and not a division by zero.
                float len2 = std::max(glm::dot(col, col), 1e-12f);
                g.normal[c * 4 + 0] = col.x / len2;
                g.normal[c * 4 + 1] = col.y / len2;
                g.normal[c * 4 + 2] = col.z / len2;
                // The emission travels in the spare fourth floats: the mesh shader already uses 16
                // attribute slots, which is all that GL 3.3 guarantees.
                g.normal[c * 4 + 3] = in.emission[c];
            }
            std::memcpy(g.color, in.color, sizeof g.color);
            std::memcpy(g.uv, in.uv, sizeof g.uv);
        }
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu_.size() * sizeof(GpuInstance)), gpu_.data(), GL_STREAM_DRAW);
    DrawColor(false);
    gl::Enable(GL_BLEND);
    // Alpha has its own factors so that blending does not thin out an opaque target: 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::DepthMask(GL_FALSE);
    DrawColor(true);

    // Lines and particles: unlit, blended, not writing depth.
    if (!list_.flats().empty()) {
        gl::Enable(GL_BLEND);
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl::DepthMask(GL_FALSE);
        // Flat triangles may face either way on screen, and culling would drop those that turn out
        // counter-clockwise.
        gl::Disable(GL_CULL_FACE);
        gl::UseProgram(flatProgram_);
        gl::UniformMatrix4fv(U(flatProgram_, "uViewProj"), 1, GL_FALSE, &view.viewProjection[0][0]);
        gl::Uniform1i(U(flatProgram_, "uTexture"), 0);
        gl::BindVertexArray(flatVao_);
        gl::BindBuffer(GL_ARRAY_BUFFER, flatVbo_);
        for (const FlatBatch& f : list_.flats()) {
            gl::BindTexture(GL_TEXTURE_2D, textures_.Get(f.texture, f.texture != "#particle").id);
            // Each batch replaces the buffer's contents, so its vertices start at 0, and draws
            // already issued keep the data they were given.
            gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(f.vertices.size() * sizeof(FlatVertex)),
                           f.vertices.data(), GL_STREAM_DRAW);
            gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(f.vertices.size()));
        }
    }
    gl::BindVertexArray(0);
    gl::UseProgram(0);
    // Render's early way out clears depth without setting the mask, so it must not be left off.
    // The other switches also go back to off for whatever draws next.
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_BLEND);
}

}  // namespace frontend
