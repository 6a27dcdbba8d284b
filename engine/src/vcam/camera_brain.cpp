#include "engine/vcam/camera_brain.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/vcam/virtual_camera_registry.h"

namespace engine {

namespace {

// Seconds within which a blend counts as finished, so that summing a frame time that is not exact
// in binary (1/60 s) still ends a 2 s blend on its 120th frame.
constexpr double kBlendEndSlack = 1e-6;

// Interrupted blends nest; past this depth the innermost is frozen into a fixed view so that a
// camera switched every frame cannot grow the chain without bound.
constexpr int kMaxBlendDepth = 8;

// One end of a blend: a camera sampled afresh each frame, or its last view once it is gone.
struct Endpoint {
    Ref<VirtualCamera> camera;
    CameraView last;

    CameraView Sample() {
        if (VirtualCamera* c = camera.Get()) last = c->UpdateState();
        return last;
    }
};

}  // namespace

float EvaluateBlendCurve(BlendCurve curve, float t) {
    t = math::Clamp01(t);
    switch (curve) {
        case BlendCurve::Cut:
            return 1.0f;
        case BlendCurve::Linear:
            return t;
        case BlendCurve::EaseInOut:
            break;
    }
    return t * t * (3.0f - 2.0f * t);
}

// A blend from `from` (or, when it interrupted a blend, from that blend) to `to`.
struct CameraBrain::Blend {
    std::unique_ptr<Blend> fromBlend;
    Endpoint from;
    Endpoint to;
    BlendCurve curve = BlendCurve::EaseInOut;
    double duration = 2.0;
    double elapsed = 0.0;

    bool Done() const { return elapsed >= duration - kBlendEndSlack; }
    float Weight() const { return EvaluateBlendCurve(curve, static_cast<float>(elapsed / duration)); }

    void Advance(double dt) {
        elapsed += dt;
        if (!fromBlend) return;
        fromBlend->Advance(dt);
        if (fromBlend->Done()) {
            // The interrupted blend has arrived: from here on it is just its destination camera.
            from = std::move(fromBlend->to);
            fromBlend.reset();
        }
    }

    CameraView Evaluate() {
        const CameraView start = fromBlend ? fromBlend->Evaluate() : from.Sample();
        return BlendViews(start, to.Sample(), Weight());
    }

    // Freezes whatever lies deeper than `depth` levels into a fixed view.
    void Limit(int depth) {
        if (!fromBlend) return;
        if (depth <= 1) {
            from.last = fromBlend->Evaluate();
            from.camera.Reset();
            fromBlend.reset();
            return;
        }
        fromBlend->Limit(depth - 1);
    }
};

CameraBrain::CameraBrain() = default;
CameraBrain::~CameraBrain() = default;

bool CameraBrain::IsBlending() const {
    return blend_ != nullptr;
}

float CameraBrain::BlendProgress() const {
    return blend_ ? blend_->Weight() : 1.0f;
}

Camera* CameraBrain::OutputCamera() const {
    if (Camera* own = GetComponent<Camera>()) return own;
    return Camera::Main();
}

void CameraBrain::OnEnable() {
    chosen_ = false;
    active_.Reset();
    blend_.reset();
}

void CameraBrain::LateUpdate() {
    World& world = gameObject().scene().world();
    const double dt = static_cast<double>(world.time().deltaTime);

    if (blend_) {
        blend_->Advance(dt);
        if (blend_->Done()) blend_.reset();
    }

    VirtualCamera* live = VirtualCameraRegistry::Of(world).Highest();
    VirtualCamera* previous = active_.Get();
    // A live camera that vanished mid-blend with nothing to replace it also ends the blend.
    if (live != previous || (!live && blend_)) {
        const bool cut =
            !chosen_ || !live || defaultBlend_.curve == BlendCurve::Cut || defaultBlend_.seconds <= 0.0f;
        if (cut) {
            blend_.reset();
        } else {
            auto next = std::make_unique<Blend>();
            if (blend_) {
                next->fromBlend = std::move(blend_);
            } else {
                // From the camera shown so far; if it is gone, from the view it left on screen.
                next->from.camera = active_;
                next->from.last = view_;
            }
            next->to.camera.Reset(live);
            next->to.last = live->State();
            next->curve = defaultBlend_.curve;
            next->duration = static_cast<double>(defaultBlend_.seconds);
            next->Limit(kMaxBlendDepth);
            blend_ = std::move(next);
        }
        active_.Reset(live);
        if (live) chosen_ = true;
    }

    if (blend_) {
        view_ = blend_->Evaluate();
    } else if (VirtualCamera* shown = active_.Get()) {
        view_ = shown->UpdateState();
    } else {
        return;  // nothing live: leave the main camera where it is
    }

    Camera* output = OutputCamera();
    if (!output) return;
    Transform& t = output->transform();
    t.SetPositionAndRotation(view_.position, view_.rotation);
    output->SetFieldOfView(view_.lens.fieldOfView);
    if (view_.lens.nearClipPlane > 0.0f) output->SetNearClipPlane(view_.lens.nearClipPlane);
    if (view_.lens.farClipPlane > 0.0f) output->SetFarClipPlane(view_.lens.farClipPlane);
}

}  // namespace engine
