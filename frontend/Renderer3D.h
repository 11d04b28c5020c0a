#pragma once
// The 3D pass: instanced primitive meshes lit by one directional light with ambient light and
// a shadow map, then lines and particles. Needs a current GL 3.3 core context.
//
// Per instance the CPU works out the full view and light transforms, so the vertex shader of
// a software rasterizer (which runs on the calling thread) does as little as it can.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "frontend/Gl.h"
#include "frontend/RenderList.h"
#include "frontend/Textures.h"

namespace frontend {

struct LightSettings {
    Vector3 direction = glm::normalize(Vector3(0.35f, -1.0f, 0.55f));  // where the light travels
    Color color{1.0f, 0.96f, 0.88f, 1};
    Color ambient{0.46f, 0.49f, 0.55f, 1};
    bool shadows = true;
    float shadowDistance = 45;  // metres in front of the camera that get shadows
    int shadowResolution = 1024;
    float shadowStrength = 0.6f;
    float lodPixels = 100;  // parts smaller than this on screen use coarser meshes
    // The light's box covers the whole map and stays put; still casters are kept between
    // frames (see KeptShadow). Off: the box follows the camera and everything is drawn again.
    bool worldShadowBox = true;
    int maxShadowSize = 4096;  // texels a side of the kept map at most
};

// What one drawn instance hands the vertex shader.
struct GpuInstance {
    float mvp[16];
    float light[12];  // the light transform's first three rows: it is affine
    float normal[12];  // three columns; their w holds the emission's r, g, b
    float color[4];
    float uv[4];
};

struct PassStats {
    long triangles = 0;
    int draws = 0;
    bool kept = false;  // the shadow map of the last frame was good for this one
    long redrawn = 0;   // texels of the kept map drawn again
};

class Renderer3D {
public:
    explicit Renderer3D(TextureCache& textures) : textures_(textures) {}
    ~Renderer3D() { Release(); }
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    bool Init(std::string& error);
    void Release();
    // Clears to the camera's background and draws what it sees into the current framebuffer
    // (width x height pixels). No camera: just the clear. `beforeGl` runs once the frame's CPU
    // work and its shadow maps (their own targets) are done, before anything is drawn into the
    // current framebuffer: the caller may show the last frame then, so a software rasterizer
    // finishes it meanwhile.
    void Render(engine::Engine& engine, engine::Camera* camera, int width, int height,
                const std::function<void()>& beforeGl = {});

    LightSettings light;
    const RenderStats& stats() const { return list_.stats(); }
    const PassStats& colorStats() const { return color_; }
    const PassStats& shadowStats() const { return shadow_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    const GpuMesh& Mesh(const Batch& b) const {
        if (b.merged >= 0 && static_cast<size_t>(b.merged) < mergedGpu_.size())
            return mergedGpu_[static_cast<size_t>(b.merged)][static_cast<size_t>(b.detail)];
        return meshes_[static_cast<int>(b.shape)][b.detail];
    }
    void ShadowPass();
    // The fixed box: brings the kept map up to date, then the moving casters over a copy of
    // the part the view needs. `corners`: the camera's frustum, near then far plane.
    void WorldShadowPass(const std::array<Vector3, 8>& corners, float radius);
    void BeginShadowDraw();
    void DrawCasters(const std::vector<Batch>& batches, const Matrix4& lightViewProjection);
    bool MakeDepthTarget(GLuint& tex, GLuint& fbo, int width, int height);
    void ColorPass(const ViewSetup& view, const Color& clear, int width, int height);
    void DrawColor(bool transparent);
    void PointInstances(size_t first, bool shadow);
    void Upload(GpuMesh& m, const void* vertices, size_t vertexCount, bool colored, const std::vector<uint32_t>& indices);
    void SyncMerged();  // uploads merged meshes that are new or changed since the last frame
    static constexpr size_t kShadowFloats = 12;  // a shadow caster's light rows

    TextureCache& textures_;
    RenderList list_;
    GpuMesh meshes_[kShapeCount][kDetailLevels];
    std::vector<std::array<GpuMesh, kDetailLevels>> mergedGpu_;  // per slot of the list's merged meshes
    std::vector<unsigned> mergedGeneration_;
    GLuint meshProgram_ = 0, texturedProgram_ = 0, shadowProgram_ = 0, flatProgram_ = 0;
    GLuint instanceVbo_ = 0, shadowVbo_ = 0;
    GLuint flatVao_ = 0, flatVbo_ = 0;
    // The map the colour pass reads (fixed box: kept plus moving). Two, taken in turn by the
    // fixed box: copying the kept map into one is done on the CPU, which would otherwise wait
    // for the rasterizer to finish the last frame that reads it.
    GLuint shadowFbo_[2] = {}, shadowTex_[2] = {};
    int work_ = 0;  // the one in use
    int shadowSize_ = 0;
    int workW_[2] = {}, workH_[2] = {};  // of shadowTex_
    GLuint keptFbo_ = 0, keptTex_ = 0;
    int keptW_ = 0, keptH_ = 0;
    GLuint sampleTex_ = 0;  // what the colour pass samples this frame
    float shadowBias_ = 0.002f;  // in the light's depth units
    KeptShadow kept_;
    std::vector<Batch> keptBatches_;  // scratch: still casters to draw again
    std::vector<GpuInstance> gpu_;
    std::vector<float> shadowGpu_;  // a light transform per caster
    std::vector<size_t> shadowFirst_;  // per shadow batch, its first caster
    Matrix4 viewProj_{1.0f};
    Matrix4 lightViewProj_{1.0f};
    PassStats color_, shadow_;
    ShadowCache shadowCache_;
    bool ready_ = false;
};

}  // namespace frontend
