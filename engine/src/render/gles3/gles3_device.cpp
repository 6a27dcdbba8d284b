// The OpenGL ES 3 render device: the frame's passes, from the sky to the interface.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/gles3.h"
#include "engine/render/mesh_batcher.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_simulation.h"
#include "engine/render/render_registry.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sky.h"
#include "render/gles3/gl.h"
#include "render/gles3/gpu_cache.h"
#include "render/gles3/shaders.h"
#include "render/gles3/ui_pass.h"

namespace engine {

namespace {

using gles3::GpuCache;
using gles3::GpuMesh;
using gles3::ToSizei;
namespace shaders = gles3::shaders;

// The stable's light: a warm key from the upper right, in front of the default view, and a fill
// from the sky above and the ground below.
const Vector3 kLightDirection = math::Normalized(Vector3(0.35f, 0.8f, -0.5f));  // toward the light
// The key light sits above the default view's right side, so these three colours carry the whole
// lighting: this one for the directional part, the two below for the ambient part from above and
// below. Init uploads them once, as they do not change from frame to frame.
constexpr Vector3 kLightColor{0.68f, 0.65f, 0.60f};
constexpr Vector3 kSkyAmbient{0.46f, 0.49f, 0.55f};
constexpr Vector3 kGroundAmbient{0.32f, 0.28f, 0.24f};
// EnsureTarget lowers this to GL_MAX_SAMPLES when the driver offers fewer, since asking for more
// samples than that is a GL error and would leave the renderbuffers without storage.
constexpr GLint kSamples = 4;         // off-screen antialiasing (a window's framebuffer is the host's choice)
constexpr float kShadowLift = 0.01f;  // keeps a blob just above the surface it lies on
// A caster with horizontal half-sizes 0.5 and 0.3 gets a blob of radius 0.5 * 1.5 = 0.75, so the
// soft rim reaches past its outline.
constexpr float kShadowScale = 1.5f;  // blob radius over the larger horizontal half-size
constexpr float kShadowCore = 0.35f;  // fraction of the radius that is fully dark
constexpr std::uint8_t kShadowAlpha = 130;
// The map is square and spans the casters' larger side, so a box 10.24 units across gives texels
// of 0.01. Larger scenes get coarser shadows, not a larger map; the filter spacing and the normal
// offset in DrawShadowMap are derived from this size.
constexpr GLsizei kShadowMapSize = 1024;  // texels along each side of the key light's depth map
constexpr float kShadowStrength = 0.85f;  // how much of the key light a full shadow takes away
constexpr float kShadowMargin = 0.02f;    // metres added around the casters' box
// CollectOccluders cuts its sorted list here, so DrawSurfaces uploads at most this many vec4
// values to uOccluders. Raising it needs the shader's array to be at least as long.
constexpr int kMaxOccluders = 16;         // contact-shadow spheres a frame takes (the nearest)
// Renderers sharing a mesh and a material are drawn as instances from this many on; fewer are
// left to the batcher, which merges the still ones.
constexpr std::size_t kMinInstances = 8;
// Twelve floats are 48 bytes, the stride BindInstances gives the three vec4 attributes.
// CollectRenderers must push exactly this many per drawn member, because the instance count is
// found by dividing by it.
constexpr GLsizei kInstanceFloats = 12;  // per instance: the model matrix's top three rows

// With a buffer bound, GL reads the pointer arguments of its attribute calls as byte offsets into
// that buffer. This makes such a value from an offsetof without a cast at each call.
const void* Offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

// Uniform locations of the surface program, looked up once in Init. The -1 default is also what GL
// returns for a name the linked program does not use, and glUniform calls ignore it, so a uniform
// the shader compiler removed does no harm.
struct SurfaceProgram {
    GLuint id = 0;
    GLint model = -1, viewProjection = -1, normalMatrix = -1, color = -1, dirtColor = -1, maskOpacity = -1,
          smoothness = -1, specular = -1, under = -1, lit = -1, dirt = -1, overlay = -1, cameraPosition = -1,
          lightDirection = -1, lightColor = -1, skyAmbient = -1, groundAmbient = -1, shadowMatrix = -1,
          shadowStrength = -1, shadowFilter = -1, occluders = -1, occluderCount = -1, instanced = -1,
          skinned = -1, bones = -1, batched = -1;
};

// A batch's vertex on the GPU: the member's own-space vertex and its slot.
struct BatchVertex {
    // Positions and normals are not in world space: the slot's matrix is applied in the vertex
    // stage. A member can therefore move with a matrix upload alone, leaving its vertices as they
    // are.
    float position[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[4];
    // Sent as a float because it goes through glVertexAttribPointer like the other attributes.
    // Whole numbers stay exact in a float up to 2^24.
    float slot;
};

// The GPU copy of a MeshBatch: its vertices and indices, and its slots' matrices in a float
// texture (three texels a slot, kSlotsPerRow slots a row) that the vertex stage reads.
struct GpuBatch {
    GLuint vao = 0, vbo = 0, ibo = 0, members = 0;
    // The batch generation the buffers were sized for. When it differs from the batch's own,
    // SyncBatch allocates all the storage again.
    std::uint64_t generation = 0;
    // The value of frame_ when SyncBatches last met the batch. An entry left with an older value
    // belongs to a batch the batcher no longer lists, and its GL objects are deleted.
    std::uint64_t seen = 0;
};
// A row is 64 * 3 = 192 texels wide. Slot 70, for example, lies in row 70 / 64 = 1 and starts at
// texel (70 - 64) * 3 = 18. Changing this value means changing the shader's lookup too.
constexpr std::size_t kSlotsPerRow = 64;  // as the shaders' MemberMatrix() reads them
// Units 0 to 5 hold the material's textures and the shadow map. A unit of its own lets DrawBatch
// bind the matrices without disturbing what DrawSurfaces bound for the current material.
constexpr GLint kMembersUnit = 6;

// The key light's view of the shadow casters this frame.
struct ShadowView {
    // Stays false when nothing casts. DrawSurfaces then uploads a shadow strength of 0, so the
    // identity matrices below have no effect on the picture.
    bool on = false;
    Matrix4x4 viewProjection{1.0f};  // world -> clip space of the depth map
    Matrix4x4 lookup{1.0f};          // world -> (u, v, depth) in 0..1
    float tapSpacing = 0;            // map units between filter taps
    float normalOffset = 0;          // world units a receiver's point moves along its normal
};

// Renderers that share a mesh and a material, drawn with one instanced call: the foam on a horse,
// the segments of a hose, a heap of mud lumps. Kept from frame to frame, so that the per-instance
// matrices are uploaded only when one of them changed.
struct InstanceGroup {
    // The key below holds bare pointers, so this reference is what keeps the mesh's address from
    // being reused by another mesh while the group exists.
    std::shared_ptr<Mesh> mesh;  // held while the group is drawn
    const Material* material = nullptr;
    bool mirrored = false;      // the members' matrices mirror: front faces turn round
    bool castsShadows = false;  // its material's "_CastShadows": then it is not culled to the view
    // Meaningful only while `instances` is not empty: the first drawn member replaces it and later
    // ones enlarge it, so a value from an earlier frame is never merged in.
    Bounds bounds;              // around the drawn members
    // Counts members before culling, and it is this count that is compared with kMinInstances.
    // Whether a group is instanced thus does not flip as its members enter and leave the view.
    std::size_t members = 0;    // renderers offered this frame
    std::uint64_t seen = 0;     // the frame that last offered a member
    int group = 0;
    std::vector<float> instances;  // kInstanceFloats per drawn member: its matrix's top three rows
    // Compared with `instances` before an upload. It survives the clearing of `instances` at the
    // start of a frame, which is what lets an unmoved group skip the transfer.
    std::vector<float> uploaded;   // what the buffer holds
    GLuint buffer = 0;
    std::size_t bufferBytes = 0;
};

// Identity is by address, not by content: two equal materials in separate objects make two groups.
// The mirrored flag is part of the key because the winding is set once per draw call, so mirrored
// and plain members cannot share one.
struct InstanceKey {
    const Mesh* mesh;
    const Material* material;
    bool mirrored;
    bool operator==(const InstanceKey&) const = default;
};
struct InstanceKeyHash {
    // Joins the two pointer hashes with shifts, so that exchanging them gives a different result,
    // then lets the mirrored flag turn the lowest bit. Equal keys give equal hashes, as the map
    // requires.
    std::size_t operator()(const InstanceKey& k) const {
        // The golden-ratio constant at the width of size_t (32 bits in the web build).
        constexpr std::size_t kGolden =
            sizeof(std::size_t) >= 8 ? static_cast<std::size_t>(0x9E3779B97F4A7C15ull) : 0x9E3779B9u;
        const std::size_t a = std::hash<const void*>()(k.mesh), b = std::hash<const void*>()(k.material);
        return a ^ (b + kGolden + (a << 6) + (a >> 2)) ^ static_cast<std::size_t>(k.mirrored);
    }
};

// What the frame needs to know of a material, worked out once per frame.
struct MaterialInfo {
    // Compared by address in InfoOf. The list is emptied at the start of each collection, so
    // settings changed on a material between frames are picked up.
    const Material* material = nullptr;
    int group = 0;  // order of first sight this frame: keeps the opaque order stable
    bool shadow = false;
    // Decides which list a renderer joins, and with it whether it may be batched or instanced.
    // Transparent surfaces are neither, because their drawing order depends on depth.
    bool transparent = false;
    bool castsShadows = false;
};

// A renderer (or a batch or an instance group) that passed culling this frame, with what the
// passes need.
struct DrawItem {
    const Material* material;
    // Points at a shared pointer owned elsewhere: the renderer's, a BatchDraw's in batchDraws_ or
    // a group's. The item does not keep the mesh alive, so it is good for the current frame only.
    const std::shared_ptr<Mesh>* mesh;
    Matrix4x4 model;
    float depth;  // along the camera's forward axis, for the transparent order
    bool transparent;
    int group;                 // order of the material's first renderer: keeps the opaque order stable
    // std::sort gives no promise about equal elements. This number makes each comparison decisive,
    // so the same scene is drawn in the same order from one frame to the next.
    std::size_t sequence = 0;  // order of collection: ties of the sorts keep it
    // At most one of these three pointers is set. With none set, the item is an ordinary draw of
    // its mesh with its model matrix.
    InstanceGroup* instances = nullptr;         // set for an instanced draw (model unused)
    const MeshBatch* batch = nullptr;           // set for a batch (mesh and model unused)
    const SkinnedMeshRenderer* skin = nullptr;  // set for a skinned draw (model: its root, if drawn rigid)
};

// Soft-disc quads (blob shadows and particles) share one vertex layout.
struct DiscVertex {
    // The members add up to 12 + 4 + 8 = 24 bytes, and Init describes them to GL through offsetof.
    // `corner` runs from -1 to 1 across the quad, which gives the fragment stage the distance from
    // the disc's centre.
    float position[3];
    std::uint8_t color[4];
    float corner[2];
};

// Draws a frame in a fixed order: sky, depth map from the key light, opaque surfaces, blob
// shadows, transparent surfaces, particles, interface. CollectRenderers fills the frame's lists
// and the later passes read them, so it comes first. Meshes and textures come from the cache;
// batch and instance buffers are kept here and are sent again only where their contents changed.
// GL state is shared by the passes, so each one sets what it needs or puts back what it changed.
// The GL work needs the context current on the calling thread.
class Gles3Device final : public RenderDevice {
public:
    // Takes ownership of the context but makes no GL call. The device may be drawn with only after
    // Init has returned true.
    explicit Gles3Device(std::unique_ptr<GraphicsContext> context) : context_(std::move(context)) {}
    ~Gles3Device() override;

    bool Init(std::string* error);
    void Render(World& world, const RenderFrameInput& input) override;
    bool ReadPixels(RenderImage& out) override;
    void Present() override { context_->Present(); }
    // Figures of the last drawn frame that also advanced the game. A capture drawn without
    // advancing leaves them as they were.
    const RenderStats& LastFrameStats() const override { return stats_; }
    std::string Description() const override { return description_; }
    // Queues the texture as a weak reference, so waiting here does not keep it alive. Render hands
    // the queue to the cache at the next drawn frame and empties it.
    void PrepareTexture(const std::shared_ptr<Texture2D>& texture) override { prepare_.push_back(texture); }

private:
    void EnsureTarget(int width, int height);
    void DrawSky(World& world, RenderStats& stats);
    void BindTarget();
    void DrawShadowMap(RenderStats& stats);
    void CollectOccluders(World& world, const Camera& camera);
    void CollectRenderers(World& world, const Camera& camera, RenderStats& stats,
                          std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent,
                          std::vector<Bounds>& shadows);
    const MaterialInfo& InfoOf(const Material& material);
    void UploadInstances(InstanceGroup& group, RenderStats& stats);
    /// Binds the group's instance rows (uploaded first if they changed) to the bound vertex array.
    void BindInstances(InstanceGroup& group, RenderStats& stats);
    void UnbindInstances();
    void DrawSurfaces(const std::vector<DrawItem>& items, const Camera& camera, RenderStats& stats);
    void DrawDiscs(const std::vector<DiscVertex>& vertices, const Matrix4x4& viewProjection, float hardness,
                   RenderStats& stats);
    void AddShadows(const std::vector<Bounds>& shadows, std::vector<DiscVertex>& out) const;
    void AddParticles(const Camera& camera, std::vector<DiscVertex>& out);
    void EnsureQuadIndices(std::size_t quads, RenderStats& stats);
    /// Brings the GPU copies of the batches up to date with this frame's plan.
    void SyncBatches(RenderStats& stats);
    void SyncBatch(const MeshBatch& batch, GpuBatch& gpu, RenderStats& stats);
    static void DeleteBatch(GpuBatch& gpu);
    /// Draws a batch's members with the program whose batch switch is `batchedUniform`.
    void DrawBatch(const MeshBatch& batch, GLint batchedUniform, RenderStats& stats);
    /// Sets the bone array `location` to the skin's current matrices; false when it has none.
    bool SetBones(const SkinnedMeshRenderer& skin, GLint location);

    // Declared first and so destroyed last: the members below, which may still own GL objects, go
    // while the context exists.
    std::unique_ptr<GraphicsContext> context_;
    std::string description_;
    std::unique_ptr<GpuCache> cache_;
    gles3::UiPass ui_;
    SurfaceProgram surface_;
    GLuint skyProgram_ = 0;
    GLint skyUseTexture_ = -1, skyTop_ = -1, skyBottom_ = -1;
    GLuint discProgram_ = 0;
    GLint discViewProjection_ = -1, discHardness_ = -1;
    // A vertex array with no attributes enabled, for the sky's draw call, which needs no vertex
    // buffer.
    GLuint emptyVao_ = 0;
    GLuint depthProgram_ = 0;
    GLint depthModel_ = -1, depthViewProjection_ = -1, depthInstanced_ = -1, depthSkinned_ = -1,
          depthBones_ = -1, depthBatched_ = -1;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    ShadowView shadow_;
    std::vector<float> occluders_;  // x, y, z, radius per contact-shadow sphere
    GLuint discVao_ = 0, discVbo_ = 0, discIbo_ = 0;
    // How many quads the index buffer covers. It only grows, so after the busiest frame so far no
    // more indices are uploaded.
    std::size_t discIndexQuads_ = 0;
    // Off-screen: a multisampled target drawn into, resolved into a plain one that is read back.
    GLuint fbo_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    GLuint resolveFbo_ = 0, resolveBuffer_ = 0;
    // Found once, when the off-screen target is first made, and reused at each resize. The colour
    // and depth buffers must have the same sample count for the framebuffer to be complete.
    GLsizei samples_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0;
    // Set at the end of the first drawn frame. Until then ReadPixels refuses, as there is no
    // picture to return.
    bool drawn_ = false;
    // Goes up once per drawn frame, so the first one is 1. The zero in a new group's or batch
    // copy's `seen` can therefore never match the current frame.
    std::uint64_t frame_ = 0;
    RenderStats stats_;
    ParticleSimulation particles_;
    MeshBatcher batcher_;
    std::vector<BatchCandidate> candidates_;
    std::vector<BatchDraw> batchDraws_;  // what the opaque items point into, until the next frame
    std::unordered_map<std::uint64_t, GpuBatch> gpuBatches_;  // by MeshBatch::serial
    std::vector<BatchVertex> batchVertices_;                  // a batch's vertices being uploaded
    std::vector<float> memberRows_;                           // its slot matrices being uploaded
    std::vector<ParticleInstance> particleScratch_;
    std::vector<std::pair<float, std::size_t>> particleOrder_;
    // Per-frame lists, kept so that a frame allocates nothing once they have grown.
    std::vector<DrawItem> opaque_, transparent_;
    std::vector<Bounds> shadows_;
    std::vector<DiscVertex> discs_;
    std::vector<MaterialInfo> materials_;
    // Index of the entry InfoOf found last. It may lie past the end of a freshly cleared list,
    // which is why InfoOf checks it against the size first.
    std::size_t lastMaterial_ = 0;
    // An opaque, unskinned renderer waiting for the decision between instancing and batching. That
    // decision needs the group's final member count, so it cannot be made while the renderers are
    // still being walked.
    struct Offer {
        MeshRenderer* renderer;
        const Matrix4x4* model;
        Bounds bounds;
        InstanceGroup* group;
        int materialGroup;
    };
    std::vector<Offer> offers_;
    struct Sphere {  // a contact-shadow occluder
        Vector3 centre;
        float radius, distance;
        std::size_t order;
    };
    std::vector<Sphere> occluderSpheres_;
    // Skinned renderers whose material casts shadows, culled or not (their bounds fit the map).
    std::vector<std::pair<DrawItem, Bounds>> skinnedCasters_;
    std::vector<float> boneRows_;  // the rows of the skin matrices being set
    std::unordered_map<InstanceKey, InstanceGroup, InstanceKeyHash> instanceGroups_;
    // Holds back repeated messages: a GL error that comes back in each frame would otherwise fill
    // the log.
    bool reportedGlError_ = false;
    std::vector<std::weak_ptr<Texture2D>> prepare_;  // textures to send with the next frame drawn
};

// Deleting GL objects needs their context current. Names that are still 0 are ignored by the
// glDelete calls, so this also cleans up after an Init that stopped halfway; the checks mainly
// save needless calls.
Gles3Device::~Gles3Device() {
    if (!context_->MakeCurrent()) return;  // the context is gone, and its objects with it
    for (auto& [key, group] : instanceGroups_)
        if (group.buffer) glDeleteBuffers(1, &group.buffer);
    for (auto& [serial, gpu] : gpuBatches_) DeleteBatch(gpu);
    cache_.reset();
    if (surface_.id) glDeleteProgram(surface_.id);
    if (skyProgram_) glDeleteProgram(skyProgram_);
    if (discProgram_) glDeleteProgram(discProgram_);
    if (depthProgram_) glDeleteProgram(depthProgram_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &discVao_);
    glDeleteBuffers(1, &discVbo_);
    glDeleteBuffers(1, &discIbo_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveBuffer_) glDeleteRenderbuffers(1, &resolveBuffer_);
}

// Builds the programs, looks up their uniforms and creates the objects that live as long as the
// device. The program builds are chained: once one fails the rest are skipped, so `error` keeps
// the message of the first failure. On false the device must be discarded, which is what
// CreateGles3Device does.
bool Gles3Device::Init(std::string* error) {
    if (!context_->MakeCurrent()) {
        if (error) *error = "cannot make the " + context_->Description() + " context current";
        return false;
    }
    // glGetString may return null, and building a std::string from null is undefined, hence the
    // fallback texts in the description.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    description_ = std::string(version ? version : "OpenGL ES") + " (" +
                   (renderer ? renderer : "unknown renderer") + ") on " + context_->Description();

    surface_.id = gles3::BuildProgram("surface", shaders::kSurfaceVertex, shaders::kSurfaceFragment, error);
    skyProgram_ =
        surface_.id ? gles3::BuildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment, error) : 0;
    discProgram_ =
        skyProgram_ ? gles3::BuildProgram("disc", shaders::kBlobVertex, shaders::kBlobFragment, error) : 0;
    depthProgram_ = discProgram_
                        ? gles3::BuildProgram("depth", shaders::kDepthVertex, shaders::kDepthFragment, error)
                        : 0;
    if (!depthProgram_ || !ui_.Init(error)) return false;

    const GLuint s = surface_.id;
    const auto uniform = [&](const char* name) { return glGetUniformLocation(s, name); };
    surface_.model = uniform("uModel");
    surface_.viewProjection = uniform("uViewProjection");
    surface_.normalMatrix = uniform("uNormalMatrix");
    surface_.color = uniform("uColor");
    surface_.dirtColor = uniform("uDirtColor");
    surface_.maskOpacity = uniform("uMaskOpacity");
    surface_.smoothness = uniform("uSmoothness");
    surface_.specular = uniform("uSpecular");
    surface_.under = uniform("uUnder");
    surface_.lit = uniform("uLit");
    surface_.dirt = uniform("uDirt");
    surface_.overlay = uniform("uOverlay");
    surface_.cameraPosition = uniform("uCameraPosition");
    surface_.lightDirection = uniform("uLightDirection");
    surface_.lightColor = uniform("uLightColor");
    surface_.skyAmbient = uniform("uSkyAmbient");
    surface_.groundAmbient = uniform("uGroundAmbient");
    surface_.shadowMatrix = uniform("uShadowMatrix");
    surface_.shadowStrength = uniform("uShadowStrength");
    surface_.shadowFilter = uniform("uShadowFilter");
    surface_.occluders = uniform("uOccluders");
    surface_.occluderCount = uniform("uOccluderCount");
    surface_.instanced = uniform("uInstanced");
    surface_.skinned = uniform("uSkinned");
    surface_.bones = uniform("uBones");
    surface_.batched = uniform("uBatched");
    glUseProgram(s);
    glUniform1i(uniform("uMembers"), kMembersUnit);
    glUseProgram(s);
    // Sampler uniforms hold unit numbers, not textures, and are part of the program's state.
    // Setting them once is enough; the draw code then only binds textures to the same units. Unit
    // 3 is the shadow map, the others belong to the material.
    glUniform1i(uniform("uMainTex"), 0);
    glUniform1i(uniform("uMask"), 1);
    glUniform1i(uniform("uDirtTex"), 2);
    glUniform1i(uniform("uShadowMap"), 3);
    glUniform1i(uniform("uUnderMask"), 4);
    glUniform1i(uniform("uUnderTex"), 5);
    // Uniform values stay with the program after another one is used, so the constant lighting is
    // sent here and not with each frame.
    glUniform3f(surface_.lightDirection, kLightDirection.x, kLightDirection.y, kLightDirection.z);
    glUniform3f(surface_.lightColor, kLightColor.x, kLightColor.y, kLightColor.z);
    glUniform3f(surface_.skyAmbient, kSkyAmbient.x, kSkyAmbient.y, kSkyAmbient.z);
    glUniform3f(surface_.groundAmbient, kGroundAmbient.x, kGroundAmbient.y, kGroundAmbient.z);

    glUseProgram(skyProgram_);
    glUniform1i(glGetUniformLocation(skyProgram_, "uTexture"), 0);
    skyUseTexture_ = glGetUniformLocation(skyProgram_, "uUseTexture");
    skyTop_ = glGetUniformLocation(skyProgram_, "uTop");
    skyBottom_ = glGetUniformLocation(skyProgram_, "uBottom");

    depthModel_ = glGetUniformLocation(depthProgram_, "uModel");
    depthInstanced_ = glGetUniformLocation(depthProgram_, "uInstanced");
    depthSkinned_ = glGetUniformLocation(depthProgram_, "uSkinned");
    depthBones_ = glGetUniformLocation(depthProgram_, "uBones");
    depthBatched_ = glGetUniformLocation(depthProgram_, "uBatched");
    glUseProgram(depthProgram_);
    glUniform1i(glGetUniformLocation(depthProgram_, "uMembers"), kMembersUnit);
    depthViewProjection_ = glGetUniformLocation(depthProgram_, "uViewProjection");
    discViewProjection_ = glGetUniformLocation(discProgram_, "uViewProjection");
    discHardness_ = glGetUniformLocation(discProgram_, "uHardness");
    glUseProgram(0);

    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &discVao_);
    glGenBuffers(1, &discVbo_);
    glGenBuffers(1, &discIbo_);
    // The vertex array records the element buffer binding and the attribute pointers. Later code
    // can therefore bind discVao_ alone and have the right index buffer with it.
    glBindVertexArray(discVao_);
    glBindBuffer(GL_ARRAY_BUFFER, discVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, discIbo_);
    const auto stride = static_cast<GLsizei>(sizeof(DiscVertex));
    glEnableVertexAttribArray(shaders::kPosition);
    glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          Offset(offsetof(DiscVertex, position)));
    glEnableVertexAttribArray(shaders::kColor);
    // GL_TRUE asks for normalisation: a byte of 255 reaches the shader as 1.0 and the blob alpha
    // of 130 as about 0.51.
    glVertexAttribPointer(shaders::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          Offset(offsetof(DiscVertex, color)));
    glEnableVertexAttribArray(shaders::kExtra0);
    glVertexAttribPointer(shaders::kExtra0, 2, GL_FLOAT, GL_FALSE, stride,
                          Offset(offsetof(DiscVertex, corner)));
    glBindVertexArray(0);

    // The key light's depth map, compared in the lookup (hardware 2x2 filtering of the result).
    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With this mode a lookup returns the result of comparing a reference depth with the stored
    // one, not the depth itself. GL_LEQUAL makes a point lit when it is no farther from the light
    // than the nearest caster.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has a depth attachment only, so colour output and colour reads are switched
    // off for it.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool shadowComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);  // an empty map: everything lit
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadowComplete) {
        if (error) *error = "the shadow map's framebuffer is incomplete";
        return false;
    }

    cache_ = std::make_unique<GpuCache>();
    // The batcher is told the byte sizes used here: 40 for a vertex and 4 for an index. They must
    // stay the sizes SyncBatch uploads with.
    batcher_.SetLayout(sizeof(BatchVertex), sizeof(std::uint32_t));
    return true;
}

// The shadow pass binds a framebuffer of its own; this returns to the frame's target. Name 0
// stands for the window's framebuffer, while a context without one uses the off-screen target.
void Gles3Device::BindTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, context_->HasWindowFramebuffer() ? 0 : fbo_);
}

// Leaves the frame's target bound at the given size. A window's framebuffer is sized by its host,
// so only the size is noted; the off-screen one is made on first use and gets new storage when the
// size changes. Render passes sizes of at least 1, as a zero-sized attachment would be incomplete.
void Gles3Device::EnsureTarget(int width, int height) {
    if (context_->HasWindowFramebuffer()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        targetWidth_ = width;
        targetHeight_ = height;
        return;
    }
    // The usual case: the size has not changed, so the storage of the previous frame is kept.
    if (fbo_ && width == targetWidth_ && height == targetHeight_) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        return;
    }
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colorBuffer_);
        glGenRenderbuffers(1, &depthBuffer_);
        glGenFramebuffers(1, &resolveFbo_);
        glGenRenderbuffers(1, &resolveBuffer_);
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples_ = static_cast<GLsizei>(std::min(kSamples, maxSamples));
    }
    // New storage is given to the existing renderbuffer names, so the framebuffer names stay valid
    // through a resize. Colour and depth share samples_, width and height; the resolve buffer has
    // the same size but a single sample, as the blit at the end of Render needs.
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveBuffer_);
    const bool resolveComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    // A failure is logged and the size below is still recorded, so the message is not repeated
    // each frame at the same size.
    if (!resolveComplete || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("render: the off-screen framebuffer is incomplete");
    targetWidth_ = width;
    targetHeight_ = height;
}

// One call can advance the game, draw, or both. Advancing without drawing touches no GL state;
// drawing without advancing makes a picture but neither steps the particles nor replaces the
// reported statistics.
void Gles3Device::Render(World& world, const RenderFrameInput& input) {
    if (input.advance) particles_.Step(world.scene(), input.deltaTime);
    // The particle step stands above this test, so particles keep moving in frames that are not
    // drawn or whose context cannot be made current.
    if (!input.draw || !context_->MakeCurrent()) return;
    RenderStats stats;
    // Every draw is a frame for the texture cache, a capture too: it shows what was applied since.
    ++frame_;
    // The cache is given the address of a local variable to count into. It must be detached again
    // before this method returns, which the second BeginFrame call below does.
    cache_->BeginFrame(frame_, &stats);
    // A texture that was destroyed while it waited cannot be locked and is passed over. The rest
    // are sent now, before the passes that may need them.
    for (const std::weak_ptr<Texture2D>& weak : prepare_)
        if (const std::shared_ptr<Texture2D> texture = weak.lock()) cache_->Texture(texture);
    prepare_.clear();

    int width = world.ScreenWidth(), height = world.ScreenHeight();
    if (context_->HasWindowFramebuffer()) {
        width = context_->FramebufferWidth();
        height = context_->FramebufferHeight();
    }
    // A minimised window or an unset screen can report 0. One pixel keeps the viewport and the
    // renderbuffers valid.
    width = std::max(1, width);
    height = std::max(1, height);
    EnsureTarget(width, height);
    glViewport(0, 0, width, height);

    glDepthMask(GL_TRUE);  // a masked depth buffer is not cleared
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The scissor rectangle limits glClear as well, so a test left on would clear only part of the
    // target.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawSky(world, stats);

    // Without a main camera the frame still has its sky and its interface; the world's surfaces,
    // shadows and particles are left out.
    Camera* camera = Camera::Main();
    if (camera) {
        std::vector<DrawItem>& opaque = opaque_;
        std::vector<DrawItem>& transparent = transparent_;
        std::vector<Bounds>& shadows = shadows_;
        opaque.clear();
        transparent.clear();
        shadows.clear();
        // This must come before the shadow pass, which reads batchDraws_, instanceGroups_ and
        // skinnedCasters_ as filled here. The batch copies on the GPU are also brought up to date
        // in this call.
        CollectRenderers(world, *camera, stats, opaque, transparent, shadows);
        CollectOccluders(world, *camera);
        DrawShadowMap(stats);
        BindTarget();
        // DrawShadowMap sets a viewport of the map's size. Without this line the surfaces would be
        // drawn into a 1024 by 1024 corner of the target.
        glViewport(0, 0, width, height);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        DrawSurfaces(opaque, *camera, stats);

        const Matrix4x4 viewProjection = camera->ProjectionMatrix() * camera->WorldToCameraMatrix();
        std::vector<DiscVertex>& discs = discs_;
        discs.clear();
        AddShadows(shadows, discs);
        // From here on things blend: they are still hidden by nearer opaque surfaces but leave the
        // depth buffer alone. If they wrote depth, a blended surface could hide another one drawn
        // after it.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Colour blends by the source's alpha, but alpha itself is added with factor ONE. Covering
        // an opaque pixel at alpha 0.5 gives 0.5 + 1 * 0.5 = 1, so the target stays opaque; with
        // SRC_ALPHA it would drop to 0.25 + 0.5 = 0.75, which a capture would show.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative offsets pull the blobs toward the viewer in depth, on top of their small lift,
        // so that they do not flicker against the floor they lie on.
        glPolygonOffset(-1.0f, -2.0f);
        DrawDiscs(discs, viewProjection, kShadowCore, stats);
        glDisable(GL_POLYGON_OFFSET_FILL);

        // Drawn after the blobs, so that a transparent surface tints the shadow behind it. The
        // particles follow with the same blend state, after all the transparent surfaces whatever
        // their depth.
        DrawSurfaces(transparent, *camera, stats);
        discs.clear();
        AddParticles(*camera, discs);
        DrawDiscs(discs, viewProjection, 0.35f, stats);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }
    ui_.Draw(world, width, height, *cache_, stats);
    glBindVertexArray(0);
    glUseProgram(0);
    if (!context_->HasWindowFramebuffer()) {
        // A multisampled framebuffer cannot be read with glReadPixels, so its samples are averaged
        // into the plain one. Such a blit needs equal source and destination rectangles, which
        // holds because both buffers got their size in EnsureTarget.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    }
    if (input.advance) cache_->Collect();
    // Takes the pointer to the local statistics back from the cache, as it would dangle once this
    // call ends.
    cache_->BeginFrame(frame_, nullptr);
    drawn_ = true;
    if (input.advance) stats_ = stats;

    // Errors are checked once, at the end, because glGetError can make the CPU wait for the
    // driver. The message therefore tells that a call in the frame failed, not which one.
    if (const GLenum err = glGetError(); err != GL_NO_ERROR && !reportedGlError_) {
        reportedGlError_ = true;
        char buf[64];
        std::snprintf(buf, sizeof buf, "render: GL error 0x%04X during a frame", static_cast<unsigned>(err));
        Log::Error(buf);
    }
}

void Gles3Device::DrawSky(World& world, RenderStats& stats) {
    const Sky& sky = world.Service<Sky>();
    const std::shared_ptr<Texture2D> texture = sky.Texture();
    // With the depth test off, GL does not write depth either. The cleared value of 1 stays
    // everywhere, and any surface drawn later covers the sky.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram_);
    cache_->BindTexture(texture, 0);
    // The one uniform serves two purposes: the tint when a texture is drawn, the upper colour of
    // the gradient when there is none.
    const Color top = texture ? sky.TextureTint() : sky.TopColor();
    const Color bottom = sky.BottomColor();
    glUniform1f(skyUseTexture_, texture ? 1.0f : 0.0f);
    glUniform4f(skyTop_, top.r, top.g, top.b, top.a);
    glUniform4f(skyBottom_, bottom.r, bottom.g, bottom.b, bottom.a);
    glBindVertexArray(emptyVao_);
    // No vertex buffer is read: the vertex stage has just the numbers 0 to 2 to work from, which
    // is enough for one triangle covering the screen.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    stats.triangles += 1;
}

// Returns the frame's entry for a material, adding it on first sight. The search is linear, which
// suits a short list. The reference points into a vector and is good only until the next call,
// which may grow it; CollectRenderers copies what it needs before that.
const MaterialInfo& Gles3Device::InfoOf(const Material& material) {
    // Renderers of one material mostly come together: the last one found is tried first.
    if (lastMaterial_ < materials_.size() && materials_[lastMaterial_].material == &material)
        return materials_[lastMaterial_];
    for (std::size_t i = 0; i < materials_.size(); ++i)
        if (materials_[i].material == &material) return materials_[lastMaterial_ = i];
    MaterialInfo info;
    info.material = &material;
    // The entry's index doubles as its group number, so the first material met is 0, the next 1,
    // and the opaque sort follows that order.
    info.group = static_cast<int>(materials_.size());
    info.shadow = material.GetFloat("_BlobShadow", 0.0f) > 0.0f;
    info.castsShadows = material.GetFloat("_CastShadows", 0.0f) > 0.5f;
    const std::string& shader = material.Shader();
    // A dirt material counts as transparent only when its overlay switch is on; otherwise it is an
    // opaque surface and may be batched.
    const bool overlay = shader == "DirtMask" && material.GetFloat("_Overlay", 0.0f) > 0.5f;
    info.transparent = shader == "Transparent" || overlay;
    lastMaterial_ = materials_.size();
    materials_.push_back(info);
    return materials_.back();
}

// Sorts the visible renderers into the frame's lists. Skinned and transparent ones become items at
// once. The other opaque ones are first offered to a group by mesh and material; when the walk is
// over, groups of at least kMinInstances are instanced and the rest go to the batcher. Casters are
// noted even when they are outside the view, since their shadows may fall into it.
void Gles3Device::CollectRenderers(World& world, const Camera& camera, RenderStats& stats,
                                   std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent,
                                   std::vector<Bounds>& shadows) {
    const Frustum frustum = camera.ViewFrustum();
    const Vector3 eye = camera.transform().Position();
    const Vector3 forward = camera.transform().Forward();
    materials_.clear();
    lastMaterial_ = 0;
    candidates_.clear();
    offers_.clear();
    skinnedCasters_.clear();
    std::size_t sequence = 0;
    for (MeshRenderer* r : world.Service<RenderRegistry>().Renderers()) {
        if (!r->IsVisible() || !r->Mesh() || !r->SharedMaterial()) continue;
        if (const SkinnedMeshRenderer* skin = r->AsSkinned()) {
            // Drawn one by one in its current pose: never batched or instanced.
            const Bounds bounds = skin->WorldBounds();
            const Material* material = r->SharedMaterial().get();
            const MaterialInfo& info = InfoOf(*material);
            // Noted before the culling test: a blob is wider than the box it belongs to and can be
            // on screen when the box is not.
            if (info.shadow) shadows.push_back(bounds);
            DrawItem item{material,
                          &r->Mesh(),
                          skin->RootBone().LocalToWorldMatrix(),
                          glm::dot(bounds.center - eye, forward),
                          info.transparent,
                          info.group,
                          sequence++};
            item.skin = skin;
            // A copy of the item is kept, so that the shadow pass can draw a caster the view test
            // below leaves out.
            if (info.castsShadows && !info.transparent) skinnedCasters_.emplace_back(item, bounds);
            if (frustum.Intersects(bounds)) (info.transparent ? transparent : opaque).push_back(item);
            continue;
        }
        const Matrix4x4& model = r->transform().LocalToWorldMatrix();
        const Bounds bounds = r->Mesh()->GetBounds().Transformed(model);
        const Material* material = r->SharedMaterial().get();
        const MaterialInfo& info = InfoOf(*material);
        if (info.shadow) shadows.push_back(bounds);
        if (info.transparent) {
            // Transparent surfaces are drawn back to front one by one: never batched.
            if (!frustum.Intersects(bounds)) continue;
            transparent.push_back(DrawItem{material, &r->Mesh(), model,
                                           glm::dot(bounds.center - eye, forward), true, info.group,
                                           sequence++});
            continue;
        }
        // Opaque renderers that share their mesh and material with many others are drawn as
        // instances; which ones, is known once every renderer has been offered.
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
        // Makes the group on first use. References to elements of an unordered_map stay valid when
        // it grows, so the address stored in the offer below holds while more groups are added.
        InstanceGroup& group = instanceGroups_[InstanceKey{r->Mesh().get(), material, mirrored}];
        // The first offer of the frame resets the count and refreshes the group's data. The
        // matrices and the GL buffer are left from the previous frame on purpose.
        if (group.seen != frame_) {
            group.seen = frame_;
            group.members = 0;
            group.mesh = r->Mesh();
            group.material = material;
            group.mirrored = mirrored;
            group.group = info.group;
            group.castsShadows = info.castsShadows;
        }
        ++group.members;
        offers_.push_back(Offer{r, &model, bounds, &group, info.group});
    }
    // Runs before the offers are sorted out: groups met this frame get an empty list, the others
    // are removed with their buffers. No offer points at a removed group, as an offer marks its
    // group as seen.
    for (auto it = instanceGroups_.begin(); it != instanceGroups_.end();) {
        InstanceGroup& g = it->second;
        if (g.seen == frame_) {
            g.instances.clear();
            ++it;
            continue;
        }
        if (g.buffer) glDeleteBuffers(1, &g.buffer);
        it = instanceGroups_.erase(it);
    }
    for (const Offer& o : offers_) {
        InstanceGroup& g = *o.group;
        if (g.members >= kMinInstances) {
            // Culled one by one: an instance off screen costs neither triangles nor a matrix
            // (unless it may cast a shadow into the view).
            if (!g.castsShadows && !frustum.Intersects(o.bounds)) continue;
            // An empty list means this is the first drawn member, so the box starts afresh. The
            // shadow pass fits its map to this box.
            if (g.instances.empty())
                g.bounds = o.bounds;
            else
                g.bounds.Encapsulate(o.bounds);
            // The matrix's top three rows (the bottom one of an object's matrix is 0 0 0 1).
            const Matrix4x4& m = *o.model;
            // GLM indexes by column first, so m[column][row] read row by row gives the transposed
            // order. The translation ends up as the fourth value of each row.
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column) g.instances.push_back(m[column][row]);
            continue;
        }
        // The rest are culled after batching, so that a batch does not change with the view.
        candidates_.push_back(BatchCandidate{o.renderer->InstanceId(), o.renderer->Mesh(), g.material,
                                             *o.model, o.bounds, o.materialGroup});
    }
    // The candidates include renderers outside the view. The result stays in batchDraws_ until the
    // next plan, because both the opaque items and the shadow pass refer to it.
    batcher_.Plan(candidates_, batchDraws_);
    SyncBatches(stats);
    for (const BatchDraw& d : batchDraws_) {
        // Only the item is left out. The entry remains in batchDraws_, where the shadow pass still
        // finds it if its material casts.
        if (!frustum.Intersects(d.worldBounds)) continue;
        DrawItem item{d.material, &d.mesh, d.model,   glm::dot(d.worldBounds.center - eye, forward),
                      false,      d.group, sequence++};
        item.batch = d.batch;
        opaque.push_back(item);
    }
    for (auto& [key, g] : instanceGroups_) {
        // A group can be large enough and still have no instances when its members were all
        // culled; there is then nothing to draw.
        if (g.members < kMinInstances || g.instances.empty()) continue;
        DrawItem item{g.material, &g.mesh, Matrix4x4(1.0f), 0.0f, false, g.group, sequence++};
        item.instances = &g;
        opaque.push_back(item);
    }
    // Opaque: grouped by material (in the order first seen, so runs draw alike), so that uniforms
    // and textures change as rarely as possible. Sorted in place: a stable sort would allocate.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        // The group number keeps one material's draws together, and DrawSurfaces sends a
        // material's uniforms and textures only when it changes from one item to the next.
        return a.group != b.group ? a.group < b.group : a.sequence < b.sequence;
    });
    std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        // The depth is that of the box's centre along the view direction, larger meaning farther,
        // so the farthest item comes first.
        return a.depth != b.depth ? a.depth > b.depth : a.sequence < b.sequence;
    });
}

// The mesh's vertex array must be bound already, as the pointers and divisors are recorded in it.
// The three rows start at bytes 0, 16 and 32 of each 48-byte record.
void Gles3Device::BindInstances(InstanceGroup& g, RenderStats& stats) {
    UploadInstances(g, stats);
    for (GLuint row = 0; row < 3; ++row) {
        const GLuint location = shaders::kExtra0 + row;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, kInstanceFloats * sizeof(float),
                              Offset(row * 4 * sizeof(float)));
        // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
        glVertexAttribDivisor(location, 1);
    }
}

// The vertex array belongs to the cached mesh and is used for plain draws as well. Left enabled,
// these attributes would keep pointing at a group buffer that may later be deleted.
void Gles3Device::UnbindInstances() {
    for (GLuint row = 0; row < 3; ++row) {
        glVertexAttribDivisor(shaders::kExtra0 + row, 0);
        glDisableVertexAttribArray(shaders::kExtra0 + row);
    }
}

void Gles3Device::UploadInstances(InstanceGroup& g, RenderStats& stats) {
    if (!g.buffer) glGenBuffers(1, &g.buffer);
    // Bound even when nothing is uploaded, because the glVertexAttribPointer calls that follow in
    // BindInstances take whichever array buffer is bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, g.buffer);
    if (g.instances == g.uploaded) return;  // nothing moved: the buffer still holds them
    const std::size_t bytes = g.instances.size() * sizeof(float);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), g.instances.data(), GL_DYNAMIC_DRAW);
    stats.meshUploadBytes += static_cast<std::int64_t>(bytes);
    // A casting group is bound in the shadow pass first and again in the surface pass. This copy
    // makes the second time a comparison only, so its matrices are sent at most once a frame.
    g.uploaded = g.instances;
}

// Serves both the opaque and the transparent list; the caller sets blending and depth writes.
// Items are drawn in the order given. The mode switches for instanced, skinned and batched draws
// are expected to be 0 between items, so each path that raises one lowers it again.
void Gles3Device::DrawSurfaces(const std::vector<DrawItem>& items, const Camera& camera, RenderStats& stats) {
    if (items.empty()) return;
    const Matrix4x4 viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    const Vector3 eye = camera.transform().Position();
    glUseProgram(surface_.id);
    glUniformMatrix4fv(surface_.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform3f(surface_.cameraPosition, eye.x, eye.y, eye.z);
    glUniformMatrix4fv(surface_.shadowMatrix, 1, GL_FALSE, &shadow_.lookup[0][0]);
    // Strength 0 turns the shadow off without a second program; the lookup matrix is then an
    // identity and does not matter.
    glUniform1f(surface_.shadowStrength, shadow_.on ? kShadowStrength : 0.0f);
    glUniform2f(surface_.shadowFilter, shadow_.tapSpacing, shadow_.normalOffset);
    // Four floats a sphere. With none, the array upload is skipped and the count of 0 still goes
    // out, so spheres of an earlier frame are not used again.
    const auto occluderCount = static_cast<GLsizei>(occluders_.size() / 4);
    if (occluderCount > 0) glUniform4fv(surface_.occluders, occluderCount, occluders_.data());
    glUniform1i(surface_.occluderCount, occluderCount);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const Material* current = nullptr;
    bool doubleSided = false;
    for (const DrawItem& item : items) {
        static const GpuMesh kNoMesh{};
        const GpuMesh& gpu = item.batch ? kNoMesh : cache_->Mesh(*item.mesh);
        // A mesh without a usable GPU copy is skipped. Batches are exempt, since they draw from
        // buffers of their own and look up no mesh.
        if (!item.batch && !gpu.valid) continue;
        const Material& m = *item.material;
        // The comparison is by address and starts at null, so the first item always sends its
        // state. Items must not alter these uniforms or texture units themselves, or the next item
        // of the same material would draw wrongly.
        if (&m != current) {
            current = &m;
            const std::string& shader = m.Shader();
            const bool dirt = shader == "DirtMask";
            const bool lit = shader != "Unlit" && m.GetFloat("_Unlit", 0.0f) < 0.5f;
            const Color base =
                m.HasColor("_Color") ? m.GetColor("_Color") : m.GetColor("_BaseColor", Color::White());
            const Color dirtColor = m.GetColor("_DirtColor", Color(0.45f, 0.33f, 0.22f, 1.0f));
            glUniform4f(surface_.color, base.r, base.g, base.b, base.a);
            glUniform4f(surface_.dirtColor, dirtColor.r, dirtColor.g, dirtColor.b, dirtColor.a);
            glUniform1f(surface_.maskOpacity, m.GetFloat("_MaskOpacity", 1.0f));
            const float smoothness = m.GetFloat("Smoothness", 0.0f);
            glUniform1f(surface_.smoothness, smoothness);
            // A material without its own strength gets one from its smoothness: 0.5 gives 0.45,
            // and anything above 1 is clamped and gives 0.9.
            glUniform1f(surface_.specular,
                        m.GetFloat("_SpecularStrength", std::clamp(smoothness, 0.0f, 1.0f) * 0.9f));
            glUniform1f(surface_.lit, lit ? 1.0f : 0.0f);
            glUniform1f(surface_.dirt, dirt && m.HasTexture("Mask") ? 1.0f : 0.0f);
            glUniform1f(surface_.overlay, dirt && m.GetFloat("_Overlay", 0.0f) > 0.5f ? 1.0f : 0.0f);
            cache_->BindTexture(m.GetTexture("_MainTex"), 0);
            // Units a material does not use are bound with null instead of being skipped, so that
            // the previous material's mask does not stay there.
            cache_->BindTexture(dirt ? m.GetTexture("Mask") : nullptr, 1);
            cache_->BindTexture(dirt ? m.GetTexture("_DirtTex") : nullptr, 2);
            const bool under = dirt && m.HasTexture("_UnderMask");
            glUniform1f(surface_.under, under ? m.GetFloat("_UnderMaskOpacity", 1.0f) : 0.0f);
            cache_->BindTexture(under ? m.GetTexture("_UnderMask") : nullptr, 4);
            cache_->BindTexture(under ? m.GetTexture("_UnderTex") : nullptr, 5);
            glActiveTexture(GL_TEXTURE0);
            const bool twoSided = m.GetFloat("_DoubleSided", 0.0f) > 0.5f;
            // Culling is on when the loop starts, matching `doubleSided` being false. The GL state
            // is touched only when this setting differs from the previous material's.
            if (twoSided != doubleSided) {
                doubleSided = twoSided;
                if (twoSided)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
            }
        }
        if (item.batch) {
            DrawBatch(*item.batch, surface_.batched, stats);
            continue;
        }
        // When the mesh has no skin data or SetBones refuses, the item falls through to the plain
        // draw at the end and appears rigid, placed by its root bone's matrix.
        if (item.skin && gpu.skinned && SetBones(*item.skin, surface_.bones)) {
            // The skin matrices take the vertices to the world; a mirroring pose turns the faces.
            glFrontFace(glm::determinant(glm::mat3(item.skin->SkinMatrices().front())) < 0.0f ? GL_CCW
                                                                                              : GL_CW);
            glUniform1f(surface_.skinned, 1.0f);
            glBindVertexArray(gpu.vao);
            glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
            glUniform1f(surface_.skinned, 0.0f);
            ++stats.drawCalls;
            stats.triangles += gpu.indexCount / 3;
            continue;
        }
        if (item.instances) {
            InstanceGroup& g = *item.instances;
            // The number drawn is that of the members that passed culling, which can be lower than
            // `members`.
            const auto count = static_cast<GLsizei>(g.instances.size() / kInstanceFloats);
            glFrontFace(g.mirrored ? GL_CCW : GL_CW);
            glBindVertexArray(gpu.vao);
            BindInstances(g, stats);
            glUniform1f(surface_.instanced, 1.0f);
            glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, count);
            glUniform1f(surface_.instanced, 0.0f);
            UnbindInstances();
            ++stats.drawCalls;
            stats.triangles += static_cast<std::int64_t>(gpu.indexCount / 3) * count;
            continue;
        }
        const glm::mat3 linear(item.model);
        const float det = glm::determinant(linear);
        // Front faces are clockwise; a mirroring transform turns them the other way.
        glFrontFace(det < 0.0f ? GL_CCW : GL_CW);
        // Normals need the inverse transpose, or uneven scaling tilts them: under scale (2, 1, 1)
        // the normal (1, 1, 0) must become (0.5, 1, 0), not (2, 1, 0). A matrix flattened to
        // almost no volume has no usable inverse, so its linear part is used as it is.
        const glm::mat3 normalMatrix = std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
        glUniformMatrix4fv(surface_.model, 1, GL_FALSE, &item.model[0][0]);
        glUniformMatrix3fv(surface_.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
        glBindVertexArray(gpu.vao);
        glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += gpu.indexCount / 3;
    }
    // Back to the state the other passes expect: clockwise front faces and no culling. It also
    // undoes whatever the last item left.
    glFrontFace(GL_CW);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

// Fills the depth map and shadow_ for this frame. It makes two passes over the same casters: the
// first gathers their box in light space, the second draws them. It leaves its own framebuffer and
// viewport set, so the caller has to restore both.
void Gles3Device::DrawShadowMap(RenderStats& stats) {
    // Casters: opaque draws whose material asks for it; the map covers their box as the light
    // sees it, so its texels go to what can throw a shadow (a shadow never leaves that box's
    // outline along the light).
    const Vector3 l = kLightDirection;
    // The cross product below vanishes if the helper axis is parallel to the light. The present
    // light has a y of about 0.8, so the ordinary up axis is used; the other is for a light almost
    // straight overhead.
    const Vector3 up = std::abs(l.y) > 0.99f ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 1.0f, 0.0f);
    const Vector3 right = math::Normalized(glm::cross(up, l));
    // Already of unit length, since l and right are perpendicular unit vectors.
    const Vector3 top = glm::cross(l, right);
    // Starting values turned inside out, so that the first corner replaces both.
    Vector3 lo(1e30f), hi(-1e30f);
    bool any = false;
    const auto addCaster = [&](const Bounds& b) {
        const Vector3 mn = b.Min(), mx = b.Max();
        // The three bits of c pick the corner: c = 5 is binary 101 and takes the largest x, the
        // smallest y and the largest z. All eight are needed because the box is not aligned with
        // the light's axes.
        for (int c = 0; c < 8; ++c) {
            const Vector3 p((c & 1) ? mx.x : mn.x, (c & 2) ? mx.y : mn.y, (c & 4) ? mx.z : mn.z);
            const Vector3 q(glm::dot(p, right), glm::dot(p, top), glm::dot(p, l));
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
        any = true;
    };
    for (const BatchDraw& d : batchDraws_)
        if (d.material->GetFloat("_CastShadows", 0.0f) > 0.5f) addCaster(d.worldBounds);
    for (const auto& [key, g] : instanceGroups_)
        if (g.castsShadows && g.members >= kMinInstances && !g.instances.empty()) addCaster(g.bounds);
    for (const auto& caster : skinnedCasters_) addCaster(caster.second);
    // Reset and cleared before the early return: with no casters the map is empty and shadow_.on
    // stays false, so last frame's shadows do not linger.
    shadow_ = ShadowView{};
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (!any) return;
    // Besides keeping casters off the map's border, the margin makes the side at least 0.04, so
    // the division by it below is sound even for a caster without extent.
    lo -= Vector3(kShadowMargin);
    hi += Vector3(kShadowMargin);
    // Square texels: the map spans the larger side of the box.
    const float side = std::max(hi.x - lo.x, hi.y - lo.y);
    const Vector3 mid = (lo + hi) * 0.5f;
    // Light space (right, top, toward the light) to clip space: depth 0 nearest the light.
    Matrix4x4 view(1.0f);
    // GLM stores columns, so this writes right, top and l as the rows of a rotation. Multiplying a
    // point by it gives the same three dot products that addCaster took.
    view[0] = glm::vec4(right.x, top.x, l.x, 0.0f);
    view[1] = glm::vec4(right.y, top.y, l.y, 0.0f);
    view[2] = glm::vec4(right.z, top.z, l.z, 0.0f);
    // Keeps the depth scale finite should the casters span next to nothing along the light.
    const float depthRange = std::max(hi.z - lo.z, 1e-3f);
    Matrix4x4 ortho(1.0f);
    ortho[0][0] = 2.0f / side;
    ortho[1][1] = 2.0f / side;
    ortho[2][2] = -2.0f / depthRange;  // nearest the light (largest z) maps to -1
    // Moves the middle of the box to the origin of clip space. With z from 2 to 6 the range is 4
    // and the middle 4: z = 6 gives -0.5 * 6 + 2 = -1, and z = 2 gives 1.
    ortho[3] = glm::vec4(-2.0f * mid.x / side, -2.0f * mid.y / side, 2.0f * mid.z / depthRange, 1.0f);
    shadow_.viewProjection = ortho * view;
    // Maps clip coordinates from -1..1 to 0..1 by halving and adding 0.5, depth included. The last
    // column is replaced whole because its w has to be 1, not 0.5.
    Matrix4x4 toTexture(0.5f);
    toTexture[3] = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    shadow_.lookup = toTexture * shadow_.viewProjection;
    const float texel = side / static_cast<float>(kShadowMapSize);
    shadow_.tapSpacing = 2.0f / static_cast<float>(kShadowMapSize);
    // One and a half texels in world units: a map spanning 10.24 has texels of 0.01 and an offset
    // of 0.015. Tying it to the texel size lets the guard against self-shadowing grow as the map
    // gets coarser.
    shadow_.normalOffset = texel * 1.5f;
    shadow_.on = true;

    glUseProgram(depthProgram_);
    glUniformMatrix4fv(depthViewProjection_, 1, GL_FALSE, &shadow_.viewProjection[0][0]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // both faces: thin parts (ears, blades) cast too
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Positive offsets push the stored depth away from the light, more so on slanted faces, so
    // that a surface does not shadow itself through rounding.
    glPolygonOffset(1.5f, 2.0f);
    for (const BatchDraw& d : batchDraws_) {
        if (d.material->GetFloat("_CastShadows", 0.0f) <= 0.5f) continue;
        if (d.batch) {
            // DrawBatch counts into the general totals only. The difference before and after the
            // call is the shadow pass's share.
            const int before = stats.drawCalls;
            const std::int64_t triangles = stats.triangles;
            DrawBatch(*d.batch, depthBatched_, stats);
            stats.shadowDrawCalls += stats.drawCalls - before;
            stats.shadowTriangles += stats.triangles - triangles;
            continue;
        }
        const GpuMesh& gpu = cache_->Mesh(d.mesh);
        if (!gpu.valid) continue;
        glUniformMatrix4fv(depthModel_, 1, GL_FALSE, &d.model[0][0]);
        glBindVertexArray(gpu.vao);
        glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        ++stats.shadowDrawCalls;
        stats.triangles += gpu.indexCount / 3;
        stats.shadowTriangles += gpu.indexCount / 3;
    }
    for (const auto& caster : skinnedCasters_) {
        const DrawItem& item = caster.first;
        const GpuMesh& gpu = cache_->Mesh(*item.mesh);
        if (!gpu.valid) continue;
        const bool skinned = gpu.skinned && SetBones(*item.skin, depthBones_);
        // A caster that cannot be skinned is drawn rigid from its root, the same fallback as in
        // DrawSurfaces, so the shadow matches the figure.
        if (!skinned) glUniformMatrix4fv(depthModel_, 1, GL_FALSE, &item.model[0][0]);
        glUniform1f(depthSkinned_, skinned ? 1.0f : 0.0f);
        glBindVertexArray(gpu.vao);
        glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        glUniform1f(depthSkinned_, 0.0f);
        ++stats.drawCalls;
        ++stats.shadowDrawCalls;
        stats.triangles += gpu.indexCount / 3;
        stats.shadowTriangles += gpu.indexCount / 3;
    }
    for (auto& [key, g] : instanceGroups_) {
        if (!g.castsShadows || g.members < kMinInstances || g.instances.empty()) continue;
        const GpuMesh& gpu = cache_->Mesh(g.mesh);
        if (!gpu.valid) continue;
        const auto count = static_cast<GLsizei>(g.instances.size() / kInstanceFloats);
        glBindVertexArray(gpu.vao);
        // Uploads the group's matrices if they changed. The surface pass later in the frame uses
        // the same buffer contents.
        BindInstances(g, stats);
        glUniform1f(depthInstanced_, 1.0f);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, count);
        glUniform1f(depthInstanced_, 0.0f);
        UnbindInstances();
        ++stats.drawCalls;
        ++stats.shadowDrawCalls;
        stats.triangles += static_cast<std::int64_t>(gpu.indexCount / 3) * count;
        stats.shadowTriangles += static_cast<std::int64_t>(gpu.indexCount / 3) * count;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void Gles3Device::CollectOccluders(World& world, const Camera& camera) {
    // Contact shadows: a soft sphere for each renderer whose material asks for one, sized to
    // its bounds; the nearest to the camera when there are more than the shader takes.
    std::vector<Sphere>& spheres = occluderSpheres_;
    spheres.clear();
    const Vector3 eye = camera.transform().Position();
    for (MeshRenderer* r : world.Service<RenderRegistry>().Renderers()) {
        if (!r->IsVisible() || !r->Mesh() || !r->SharedMaterial()) continue;
        // A share of 0, the default, means no contact shadow. Other values scale the sphere's
        // radius.
        const float share = r->SharedMaterial()->GetFloat("_ContactShadow", 0.0f);
        if (share <= 0.0f) continue;
        const Bounds b = r->WorldBounds();
        // The mean of the smallest and largest half-size: extents of 0.2, 0.5 and 1.0 give 0.1 +
        // 0.5 = 0.6. A long thin object thus gets a sphere between its thickness and its length.
        const float radius = std::min(b.extents.x, std::min(b.extents.y, b.extents.z)) * 0.5f +
                             std::max(b.extents.x, std::max(b.extents.y, b.extents.z)) * 0.5f;
        spheres.push_back(Sphere{b.center, radius * share, glm::length(b.center - eye), spheres.size()});
    }
    // Nearest first; equal distances keep the renderers' order. Sorted in place, with no buffer.
    std::sort(spheres.begin(), spheres.end(), [](const Sphere& a, const Sphere& b) {
        // The order number is the sphere's index when it was added. It settles ties, so the choice
        // at the cut does not change between frames with equal distances.
        return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
    });
    occluders_.clear();
    for (std::size_t i = 0; i < spheres.size() && i < static_cast<std::size_t>(kMaxOccluders); ++i) {
        const Sphere& s = spheres[i];
        occluders_.insert(occluders_.end(), {s.centre.x, s.centre.y, s.centre.z, s.radius});
    }
}

void Gles3Device::AddShadows(const std::vector<Bounds>& shadows, std::vector<DiscVertex>& out) const {
    for (const Bounds& b : shadows) {
        const float radius = std::max(b.extents.x, b.extents.z) * kShadowScale;
        // The disc lies flat at the bottom of the box, not on whatever ground may be below, so a
        // raised object carries its blob up with it.
        const Vector3 c(b.center.x, b.Min().y + kShadowLift, b.center.z);
        // Corners go round the quad in order. EnsureQuadIndices relies on it when it splits each
        // four vertices into two triangles along the diagonal from the first to the third.
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& k : corners) {
            DiscVertex v{
                {c.x + k[0] * radius, c.y, c.z + k[1] * radius}, {20, 16, 12, kShadowAlpha}, {k[0], k[1]}};
            out.push_back(v);
        }
    }
}

// Turns the simulation's particles into quads that face the camera. The order matters because they
// blend and write no depth, and DrawDiscs draws them in a single call in the order given.
void Gles3Device::AddParticles(const Camera& camera, std::vector<DiscVertex>& out) {
    particleScratch_.clear();
    particles_.Collect(particleScratch_);
    if (particleScratch_.empty()) return;
    const Vector3 eye = camera.transform().Position();
    const Vector3 forward = camera.transform().Forward();
    const Vector3 right = camera.transform().Right();
    const Vector3 up = camera.transform().Up();
    // Farthest first; equal depths keep the systems' order. Sorted by key, in place.
    particleOrder_.clear();
    for (std::size_t i = 0; i < particleScratch_.size(); ++i)
        particleOrder_.emplace_back(glm::dot(particleScratch_[i].position - eye, forward), i);
    std::sort(particleOrder_.begin(), particleOrder_.end(),
              [](const std::pair<float, std::size_t>& a, const std::pair<float, std::size_t>& b) {
                  // The pairs hold a depth and an index, so the sort moves small keys and not
                  // whole particles. The index settles equal depths.
                  return a.first != b.first ? a.first > b.first : a.second < b.second;
              });
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& [depth, index] : particleOrder_) {
        const ParticleInstance& p = particleScratch_[index];
        // The size is the full width, while the corner factors run from -1 to 1, so half of it is
        // the step from the centre to an edge.
        const float half = p.size * 0.5f;
        const std::uint8_t color[4] = {Texture2D::ToByte(p.color.r), Texture2D::ToByte(p.color.g),
                                       Texture2D::ToByte(p.color.b), Texture2D::ToByte(p.color.a)};
        for (const auto& k : corners) {
            const Vector3 q = p.position + right * (k[0] * half) + up * (k[1] * half);
            out.push_back(
                DiscVertex{{q.x, q.y, q.z}, {color[0], color[1], color[2], color[3]}, {k[0], k[1]}});
        }
    }
}

// Makes sure the shared index buffer covers the given number of quads. Capacity starts at 256 and
// doubles: 600 quads lead to 1024. The pattern is the same for each quad, so the indices depend on
// the count alone and are rewritten only on growth.
void Gles3Device::EnsureQuadIndices(std::size_t quads, RenderStats& stats) {
    if (quads <= discIndexQuads_) return;
    std::size_t capacity = std::max<std::size_t>(256, discIndexQuads_);
    while (capacity < quads) capacity *= 2;
    std::vector<std::uint32_t> indices(capacity * 6);
    for (std::size_t q = 0; q < capacity; ++q) {
        const auto base = static_cast<std::uint32_t>(q * 4);
        // Quad 0 gives 0 1 2, 0 2 3 and quad 1 gives 4 5 6, 4 6 7.
        const std::uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    // The element buffer comes with the vertex array, so binding discVao_ selects discIbo_ for the
    // upload below.
    glBindVertexArray(discVao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    discIndexQuads_ = capacity;
    stats.meshUploadBytes += static_cast<std::int64_t>(indices.size() * sizeof(std::uint32_t));
}

// Expects four vertices per disc. The caller chooses blending, depth state and polygon offset,
// which is how the blobs on the ground and the particles share this code and differ in their
// hardness.
void Gles3Device::DrawDiscs(const std::vector<DiscVertex>& vertices, const Matrix4x4& viewProjection,
                            float hardness, RenderStats& stats) {
    if (vertices.empty()) return;
    const std::size_t quads = vertices.size() / 4;
    EnsureQuadIndices(quads, stats);
    glBindVertexArray(discVao_);
    glBindBuffer(GL_ARRAY_BUFFER, discVbo_);
    const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(DiscVertex));
    // The whole buffer is given new contents each time, so the driver can hand out fresh memory
    // instead of waiting for a draw that still reads the old one. Blobs and particles use it in
    // turn within one frame.
    glBufferData(GL_ARRAY_BUFFER, bytes, vertices.data(), GL_STREAM_DRAW);
    stats.meshUploadBytes += bytes;
    glUseProgram(discProgram_);
    glUniformMatrix4fv(discViewProjection_, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform1f(discHardness_, hardness);
    // Discs have no back: a blob should be seen whichever way its quad is wound.
    glDisable(GL_CULL_FACE);
    glDrawElements(GL_TRIANGLES, ToSizei(static_cast<long long>(quads * 6)), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += static_cast<std::int64_t>(quads * 2);
    glBindVertexArray(0);
}

static_assert(shaders::kMaxBones == static_cast<int>(Mesh::kMaxBones), "the bone array holds a mesh's bones");

// The uniform goes to the program in use, so `location` must belong to that program. On false
// nothing has been sent, and the caller draws the mesh rigid.
bool Gles3Device::SetBones(const SkinnedMeshRenderer& skin, GLint location) {
    const std::vector<Matrix4x4>& matrices = skin.SkinMatrices();
    if (matrices.empty() || matrices.size() > static_cast<std::size_t>(shaders::kMaxBones)) return false;
    boneRows_.clear();
    for (const Matrix4x4& m : matrices)
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) boneRows_.push_back(m[column][row]);
    // Three vec4 rows per bone, the constant bottom row left out: 20 bones take 60 vec4 values.
    glUniform4fv(location, static_cast<GLsizei>(matrices.size() * 3), boneRows_.data());
    return true;
}

void Gles3Device::DeleteBatch(GpuBatch& gpu) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ibo);
    glDeleteTextures(1, &gpu.members);
    // Clears the names as well, so a second call would only pass zeros, which GL ignores, and a
    // reused entry would count as new.
    gpu = GpuBatch{};
}

void Gles3Device::SyncBatches(RenderStats& stats) {
    // Every batch the batcher keeps takes this frame's changes, drawn or not.
    batcher_.ForEachBatch([&](const MeshBatch& batch) {
        // Makes an empty entry for a batch seen for the first time. Its vao of 0 tells SyncBatch
        // to create the GL objects.
        GpuBatch& gpu = gpuBatches_[batch.serial];
        gpu.seen = frame_;
        SyncBatch(batch, gpu, stats);
    });
    // Removes the copies of batches that were not listed in the loop above. The iterator is taken
    // from erase, as the erased one is no longer valid.
    for (auto it = gpuBatches_.begin(); it != gpuBatches_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        DeleteBatch(it->second);
        it = gpuBatches_.erase(it);
    }
}

// Applies one batch's pending changes in three parts: new vertices, new indices and changed
// matrices, each given as a range that includes its start but not its end. An empty range sends
// nothing, so a still batch costs only the comparisons.
void Gles3Device::SyncBatch(const MeshBatch& batch, GpuBatch& gpu, RenderStats& stats) {
    // Rounded up to whole rows: a capacity of 64 slots takes one row, 65 take two.
    const auto rows = static_cast<GLsizei>((batch.slotCapacity + kSlotsPerRow - 1) / kSlotsPerRow);
    if (gpu.generation != batch.generation) {
        // A new copy, sized for the batch's capacity; what it holds arrives as ranges below.
        if (!gpu.vao) {
            glGenVertexArrays(1, &gpu.vao);
            glGenBuffers(1, &gpu.vbo);
            glGenBuffers(1, &gpu.ibo);
            glGenTextures(1, &gpu.members);
        }
        gpu.generation = batch.generation;
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertexCapacity * sizeof(BatchVertex)),
                     nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(batch.indexCapacity * sizeof(std::uint32_t)), nullptr,
                     GL_DYNAMIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(BatchVertex));
        glEnableVertexAttribArray(shaders::kPosition);
        glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                              Offset(offsetof(BatchVertex, position)));
        glEnableVertexAttribArray(shaders::kNormal);
        glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                              Offset(offsetof(BatchVertex, normal)));
        glEnableVertexAttribArray(shaders::kUv);
        glVertexAttribPointer(shaders::kUv, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(BatchVertex, uv)));
        glEnableVertexAttribArray(shaders::kColor);
        glVertexAttribPointer(shaders::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              Offset(offsetof(BatchVertex, color)));
        glEnableVertexAttribArray(shaders::kSlot);
        glVertexAttribPointer(shaders::kSlot, 1, GL_FLOAT, GL_FALSE, stride,
                              Offset(offsetof(BatchVertex, slot)));
        glBindVertexArray(0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gpu.members);
        // The texels are matrix values and must not be blended with their neighbours; ES 3.0 does
        // not filter 32-bit float textures anyway. The default minifying filter would also want
        // mipmaps, which this texture lacks.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, static_cast<GLsizei>(kSlotsPerRow * 3), rows, 0, GL_RGBA,
                     GL_FLOAT, nullptr);
    }
    if (batch.uploadedVertices > batch.uploadVertexFrom) {
        const std::size_t from = batch.uploadVertexFrom, to = batch.uploadedVertices;
        // Holds only the range being sent, so the vertex at `from` in the batch is element 0 here.
        // The buffer is kept between calls to avoid allocating.
        batchVertices_.resize(to - from);
        for (std::size_t i = from; i < to; ++i) {
            BatchVertex& v = batchVertices_[i - from];
            const Vector3& p = batch.positions[i];
            const Vector3& n = batch.normals[i];
            const Vector2& uv = batch.uvs[i];
            const Color& c = batch.colors[i];
            v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
            v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
            v.uv[0] = uv.x, v.uv[1] = uv.y;
            v.color[0] = Texture2D::ToByte(c.r), v.color[1] = Texture2D::ToByte(c.g);
            v.color[2] = Texture2D::ToByte(c.b), v.color[3] = Texture2D::ToByte(c.a);
            v.slot = batch.slots[i];
        }
        const auto bytes = static_cast<GLsizeiptr>(batchVertices_.size() * sizeof(BatchVertex));
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        // Writes behind the vertices already there, which stay untouched. It must fit in the
        // capacity allocated above.
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(from * sizeof(BatchVertex)), bytes,
                        batchVertices_.data());
        stats.meshUploadBytes += bytes;
    }
    if (batch.uploadedIndices > batch.uploadIndexFrom) {
        const std::size_t from = batch.uploadIndexFrom, to = batch.uploadedIndices;
        const auto bytes = static_cast<GLsizeiptr>((to - from) * sizeof(std::uint32_t));
        // The element buffer is the vertex array's: bound through it.
        glBindVertexArray(gpu.vao);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(from * sizeof(std::uint32_t)), bytes,
                        batch.indices.data() + from);
        glBindVertexArray(0);
        stats.meshUploadBytes += bytes;
    }
    if (batch.matrixTo > batch.matrixFrom) {
        // Whole texture rows from the first changed slot's to the last one's.
        const std::size_t firstRow = batch.matrixFrom / kSlotsPerRow;
        // matrixTo lies one past the last changed slot, hence the - 1. Slots 60 to 129 give
        // matrixFrom 60 and matrixTo 130, and so rows 0 to 2.
        const std::size_t lastRow = (batch.matrixTo - 1) / kSlotsPerRow;
        const std::size_t rowFloats = kSlotsPerRow * MeshBatch::kMatrixFloats;
        // Filled with zeros first: the last row may reach beyond the matrices the batch holds, and
        // glTexSubImage2D reads whole rows whatever their number.
        memberRows_.assign((lastRow - firstRow + 1) * rowFloats, 0.0f);
        const std::size_t begin = firstRow * kSlotsPerRow * MeshBatch::kMatrixFloats;
        const std::size_t end = std::min(batch.matrices.size(), (lastRow + 1) * rowFloats);
        if (end > begin)
            std::copy(batch.matrices.begin() + static_cast<std::ptrdiff_t>(begin),
                      batch.matrices.begin() + static_cast<std::ptrdiff_t>(end), memberRows_.begin());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, gpu.members);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(firstRow),
                        static_cast<GLsizei>(kSlotsPerRow * 3), static_cast<GLsizei>(lastRow - firstRow + 1),
                        GL_RGBA, GL_FLOAT, memberRows_.data());
        stats.meshUploadBytes += static_cast<std::int64_t>(memberRows_.size() * sizeof(float));
    }
}

// Used by the shadow pass and the surface pass alike, so the caller passes the switch of the
// program in use. Changes must have been sent by SyncBatches beforehand; a batch without a GPU
// copy or without indices is passed over.
void Gles3Device::DrawBatch(const MeshBatch& batch, GLint batchedUniform, RenderStats& stats) {
    const auto found = gpuBatches_.find(batch.serial);
    if (found == gpuBatches_.end() || batch.drawnIndices == 0) return;
    const GpuBatch& gpu = found->second;
    glActiveTexture(GL_TEXTURE0 + kMembersUnit);
    glBindTexture(GL_TEXTURE_2D, gpu.members);
    // Unit 0 is made active again because other code binds to the active unit without naming it.
    glActiveTexture(GL_TEXTURE0);
    glFrontFace(GL_CW);  // a mirroring member's triangles were turned round when it joined
    glUniform1f(batchedUniform, 1.0f);
    glBindVertexArray(gpu.vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.drawnIndices), GL_UNSIGNED_INT, nullptr);
    glUniform1f(batchedUniform, 0.0f);
    ++stats.drawCalls;
    stats.triangles += static_cast<std::int64_t>(batch.drawnIndices / 3);
}

// Copies the last drawn frame into `out` as four bytes a pixel. Off screen it reads the resolved
// buffer, which Render fills at its end. False means that nothing was drawn yet, that the context
// could not be made current, or that GL reported an error.
bool Gles3Device::ReadPixels(RenderImage& out) {
    if (!drawn_ || !context_->MakeCurrent()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, context_->HasWindowFramebuffer() ? 0 : resolveFbo_);
    out.width = targetWidth_;
    out.height = targetHeight_;
    // Sized from the target's recorded dimensions, widened to size_t before multiplying so that
    // the product is not computed in int.
    out.rgba.assign(static_cast<std::size_t>(targetWidth_) * static_cast<std::size_t>(targetHeight_) * 4u, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL reads the bottom row first, which is how RenderImage keeps its rows.
    glReadPixels(0, 0, targetWidth_, targetHeight_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

// Takes the context over in any case. If Init fails, the device is destroyed on return, which
// releases the objects made so far and the context with it; `error`, if given, then holds the
// reason.
std::unique_ptr<RenderDevice> CreateGles3Device(std::unique_ptr<GraphicsContext> context,
                                                std::string* error) {
    if (!context) {
        if (error) *error = "no graphics context";
        return nullptr;
    }
    auto device = std::make_unique<Gles3Device>(std::move(context));
    if (!device->Init(error)) return nullptr;
    return device;
}

}  // namespace engine
