#include "engine/anim/animation_playback.h"

#include <algorithm>
#include <cmath>

#include "binding_resolver.h"
#include "engine/anim/animated_property.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Weight below which the base pose no longer takes part in a blend.
constexpr float kNoWeight = 1e-5f;
// Summed weight above which a group counts as fully driven (its base is then re-read).
constexpr float kFullWeight = 1.0f - 1e-4f;

int CurrentFrame() {
    World* w = World::Current();
    return w ? w->time().frameCount : 0;
}

bool Clamped(WrapMode wrap) {
    return wrap == WrapMode::Once || wrap == WrapMode::ClampForever;
}

using Values = std::array<float, 4>;

Quaternion ToQuaternion(const Values& v, PropertyBlend blend) {
    if (blend == PropertyBlend::EulerRotation) return math::Euler(Vector3(v[0], v[1], v[2]));
    Quaternion q(v[3], v[0], v[1], v[2]);
    const float len = glm::length(q);
    return len > 1e-6f ? q / len : math::Identity();
}

// The running blend of one group's contributions.
struct Accumulator {
    int count = 0;
    float total = 0;
    Values sum{};
    Values single{};
    Values best{};
    float bestWeight = -1;
    Quaternion rotation = math::Identity();
    float rotationWeight = 0;

    void Add(const Values& v, float w, PropertyBlend blend, int channels) {
        ++count;
        total += w;
        single = v;
        switch (blend) {
            case PropertyBlend::Linear:
                for (int c = 0; c < channels; ++c)
                    sum[static_cast<std::size_t>(c)] += w * v[static_cast<std::size_t>(c)];
                break;
            case PropertyBlend::Step:
                if (w >= bestWeight) {  // ties go to the later (newer) contribution
                    bestWeight = w;
                    best = v;
                }
                break;
            case PropertyBlend::EulerRotation:
            case PropertyBlend::QuaternionRotation: {
                const Quaternion q = ToQuaternion(v, blend);
                if (rotationWeight <= 0) {
                    rotation = q;
                    rotationWeight = w;
                } else {
                    // Slerping each newcomer in by its share of the weight so far is exact for two.
                    rotationWeight += w;
                    rotation = math::Slerp(rotation, q, w / rotationWeight);
                }
                break;
            }
        }
    }

    Values Result(PropertyBlend blend, int channels) const {
        if (count == 1) return single;
        Values out{};
        switch (blend) {
            case PropertyBlend::Linear:
                for (int c = 0; c < channels; ++c)
                    out[static_cast<std::size_t>(c)] = sum[static_cast<std::size_t>(c)] / total;
                break;
            case PropertyBlend::Step:
                out = best;
                break;
            case PropertyBlend::EulerRotation: {
                const Vector3 e = math::EulerAngles(rotation);
                out = {e.x, e.y, e.z, 0};
                break;
            }
            case PropertyBlend::QuaternionRotation:
                out = {rotation.x, rotation.y, rotation.z, rotation.w};
                break;
        }
        return out;
    }
};

// Degrees from a to b the short way round.
float AngleGap(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// Euler angles of a blended rotation: of the two triples that make it, (x, y, z) and
// (180 - x, y + 180, z + 180), the one nearest `near` (the angles written last), so that a blend
// through X = 90 goes on at 91 rather than at (89, 180, 180) and the channels a clip does not
// drive keep their values.
Values NearestEuler(const Values& blended, const Values& near) {
    const Values mirror{180.0f - blended[0], blended[1] + 180.0f, blended[2] + 180.0f, 0};
    float direct = 0, mirrored = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        direct += AngleGap(blended[c], near[c]);
        mirrored += AngleGap(mirror[c], near[c]);
    }
    if (!(mirrored < direct)) return blended;
    Values out{};
    for (std::size_t c = 0; c < 3; ++c) {
        const float r = std::fmod(mirror[c], 360.0f);
        out[c] = r < 0 ? r + 360.0f : r;
    }
    return out;
}

}  // namespace

// --- starting and stopping ---------------------------------------------------------------------

AnimationPlayback::State& AnimationPlayback::AddState(GameObject& root, std::string name,
                                                      std::shared_ptr<AnimationClip> clip, WrapMode wrap,
                                                      float speed) {
    State s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.wrap = wrap;
    s.speed = std::max(0.0f, speed);
    s.startFrame = CurrentFrame();
    s.serial = nextSerial_++;
    states_.push_back(std::move(s));
    State& added = states_.back();
    Bind(root, added);
    return added;
}

void AnimationPlayback::Bind(GameObject& root, State& state) {
    state.bound.clear();
    state.slots.clear();
    if (!state.clip) return;
    state.clipRevision = state.clip->Revision();
    const auto& bindings = state.clip->Bindings();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        if (bindings[i].curve.Empty()) continue;
        const anim_detail::ResolvedBinding r = anim_detail::Resolve(*state.clip, bindings[i], root);
        if (!r.holder) continue;
        const int slot = SlotFor(*r.holder, *r.property);
        slots_[static_cast<std::size_t>(slot)].mask |= 1u << r.channel;
        state.bound.push_back({static_cast<int>(i), slot, r.channel});
        if (std::find(state.slots.begin(), state.slots.end(), slot) == state.slots.end())
            state.slots.push_back(slot);
    }
}

int AnimationPlayback::SlotFor(Object& holder, const AnimatedProperty& property) {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].property == &property && slots_[i].holderId == holder.InstanceId() && slots_[i].holder)
            return static_cast<int>(i);
    Slot s;
    s.holder.Reset(&holder);
    s.holderId = holder.InstanceId();
    s.property = &property;
    property.read(holder, s.base.data());  // the pose a fade-in starts from
    slots_.push_back(s);
    return static_cast<int>(slots_.size() - 1);
}

void AnimationPlayback::Play(GameObject& root, std::string name, std::shared_ptr<AnimationClip> clip,
                             WrapMode wrap, float speed) {
    ++generation_;
    states_.clear();
    slots_.clear();
    fade_ = Fade{};
    State& s = AddState(root, std::move(name), std::move(clip), wrap, speed);
    s.weight = 1;
    s.fadeStart = 1;
}

void AnimationPlayback::CrossFade(GameObject& root, std::string name, std::shared_ptr<AnimationClip> clip,
                                  WrapMode wrap, float seconds, float speed) {
    if (!(seconds > 0)) {
        Play(root, std::move(name), std::move(clip), wrap, speed);
        return;
    }
    ++generation_;
    // A group driven fully until now does not use its base: make it the pose of this moment, the
    // one the group returns to if the new clip does not drive it. A partly driven group keeps its
    // base, or its value would jump.
    for (Slot& slot : slots_)
        if (Object* holder = slot.holder.Get(); holder && slot.lastWeight >= kFullWeight)
            slot.property->read(*holder, slot.base.data());
    for (State& s : states_) s.fadeStart = s.weight;
    State& added = AddState(root, std::move(name), std::move(clip), wrap, speed);
    added.weight = 0;
    added.fadeStart = 0;
    fade_ = Fade{true, 0.0, seconds, added.startFrame, added.serial};
}

void AnimationPlayback::Stop() {
    ++generation_;
    states_.clear();
    slots_.clear();
    fade_ = Fade{};
}

void AnimationPlayback::Stop(std::string_view name) {
    ++generation_;
    const auto removed = std::remove_if(states_.begin(), states_.end(), [&](const State& s) {
        if (s.name != name) return false;
        if (fade_.active && s.serial == fade_.target) fade_.active = false;
        return true;
    });
    if (removed == states_.end()) return;
    states_.erase(removed, states_.end());
    DropUnusedSlots();
}

void AnimationPlayback::DropUnusedSlots() {
    std::vector<int> remap(slots_.size(), -1);
    for (const State& s : states_)
        for (int slot : s.slots) remap[static_cast<std::size_t>(slot)] = 0;
    std::vector<Slot> kept;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (remap[i] < 0) continue;
        remap[i] = static_cast<int>(kept.size());
        kept.push_back(slots_[i]);
        kept.back().mask = 0;
    }
    slots_ = std::move(kept);
    for (State& s : states_) {
        for (int& slot : s.slots) slot = remap[static_cast<std::size_t>(slot)];
        for (State::Bound& b : s.bound) {
            b.slot = remap[static_cast<std::size_t>(b.slot)];
            slots_[static_cast<std::size_t>(b.slot)].mask |= 1u << b.channel;
        }
    }
}

// --- queries -----------------------------------------------------------------------------------

bool AnimationPlayback::IsPlaying(std::string_view name) const {
    return Find(name) != nullptr;
}

float AnimationPlayback::Weight(std::string_view name) const {
    float w = 0;
    for (const State& s : states_)
        if (s.name == name) w += s.weight;
    return w;
}

const AnimationPlayback::State* AnimationPlayback::Find(std::string_view name) const {
    for (auto it = states_.rbegin(); it != states_.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

void AnimationPlayback::SetTime(std::string_view name, double seconds) {
    for (State& s : states_)
        if (s.name == name) {
            const double length = s.clip ? static_cast<double>(s.clip->Length()) : 0.0;
            s.time = Clamped(s.wrap) ? std::clamp(seconds, 0.0, length) : seconds;
        }
}

void AnimationPlayback::SetSpeed(std::string_view name, float speed) {
    for (State& s : states_)
        if (s.name == name) s.speed = std::max(0.0f, speed);
}

// --- the frame's pass --------------------------------------------------------------------------

void AnimationPlayback::Advance(GameObject& root, float dt) {
    const int frame = CurrentFrame();
    if (!(dt > 0)) dt = 0;
    Rebind(root);
    for (State& s : states_) {
        if (frame <= s.startFrame) continue;  // a run shows its time-0 pose in the frame it starts
        s.time += static_cast<double>(dt * s.speed);
        if (Clamped(s.wrap)) s.time = std::min(s.time, s.clip ? static_cast<double>(s.clip->Length()) : 0.0);
    }
    float progress = 1;
    if (fade_.active) {
        if (frame > fade_.startFrame) fade_.elapsed += static_cast<double>(dt);
        progress =
            fade_.duration > 0
                ? static_cast<float>(std::min(1.0, fade_.elapsed / static_cast<double>(fade_.duration)))
                : 1.0f;
        for (State& s : states_)
            s.weight = s.serial == fade_.target ? s.fadeStart + (1 - s.fadeStart) * progress
                                                : s.fadeStart * (1 - progress);
    }

    const std::uint64_t generation = generation_;
    Evaluate();
    if (generation != generation_) return;  // a write's life-cycle call restarted this playback

    bool ended = false;
    if (fade_.active && progress >= 1) {
        const std::uint64_t target = fade_.target;
        std::erase_if(states_, [target](const State& s) { return s.serial != target; });
        for (State& s : states_) s.weight = s.fadeStart = 1;
        fade_ = Fade{};
        ended = true;
    }
    if (!fade_.active) {
        // A Once run that reached its end has written its last pose; the pose stays.
        ended |= std::erase_if(states_, [](const State& s) {
                     return s.wrap == WrapMode::Once &&
                            s.time >= (s.clip ? static_cast<double>(s.clip->Length()) : 0.0);
                 }) > 0;
    }
    if (ended) DropUnusedSlots();
}

void AnimationPlayback::Apply(GameObject& root) {
    Rebind(root);
    Evaluate();
}

void AnimationPlayback::Rebind(GameObject& root) {
    bool changed = false;
    for (State& s : states_)
        if (s.clip && s.clip->Revision() != s.clipRevision) {
            Bind(root, s);
            changed = true;
        }
    // Groups the edited clips no longer drive must not be held at their base.
    if (changed) DropUnusedSlots();
}

namespace {
// Working storage of Evaluate, kept from one call to the next so that a playing animation costs
// no heap work per frame. Main thread only, like the rest of the engine. Nothing that runs while
// the buffers are in use can evaluate again: reading properties runs no game code, and the writes
// (which may) are made from a list taken out of the buffers first.
struct EvaluateBuffers {
    std::vector<float> driven;
    std::vector<Values> current, from, scratch;
    std::vector<Accumulator> acc;
    std::vector<char> alive;
};
EvaluateBuffers& Buffers() {
    static EvaluateBuffers buffers;
    return buffers;
}
template <class T>
void Refill(std::vector<T>& v, std::size_t n, const T& value) {
    v.assign(n, value);
}
}  // namespace

void AnimationPlayback::Evaluate() {
    const std::size_t n = slots_.size();
    if (n == 0) return;

    EvaluateBuffers& buffers = Buffers();
    // Summed weight of the states driving each group; the rest goes to the group's base.
    std::vector<float>& driven = buffers.driven;
    Refill(driven, n, 0.0f);
    for (const State& s : states_)
        if (s.weight > 0)
            for (int slot : s.slots) driven[static_cast<std::size_t>(slot)] += s.weight;

    std::vector<Values>& current = buffers.current;
    std::vector<Values>& from = buffers.from;
    std::vector<Accumulator>& acc = buffers.acc;
    std::vector<char>& alive = buffers.alive;
    Refill(current, n, Values{});
    Refill(from, n, Values{});
    Refill(acc, n, Accumulator{});
    Refill(alive, n, char{0});
    for (std::size_t i = 0; i < n; ++i) {
        Slot& slot = slots_[i];
        slot.lastWeight = driven[i];
        Object* holder = slot.holder.Get();
        if (!holder) continue;
        alive[i] = 1;
        slot.property->read(*holder, current[i].data());
        // Channels no state drives keep the object's own value.
        for (int c = 0; c < slot.property->ChannelCount(); ++c) {
            const auto ci = static_cast<std::size_t>(c);
            from[i][ci] = (slot.mask >> c) & 1u ? slot.base[ci] : current[i][ci];
        }
        const float rest = 1.0f - driven[i];
        if (rest > kNoWeight) acc[i].Add(from[i], rest, slot.property->blend, slot.property->ChannelCount());
    }

    std::vector<Values>& scratch = buffers.scratch;
    Refill(scratch, n, Values{});
    for (const State& s : states_) {
        if (!(s.weight > 0) || !s.clip) continue;
        const float t = AnimationClip::WrapTime(s.time, s.clip->Length(), s.wrap);
        const auto& bindings = s.clip->Bindings();
        for (int slot : s.slots)
            scratch[static_cast<std::size_t>(slot)] = from[static_cast<std::size_t>(slot)];
        for (const State::Bound& b : s.bound) {
            const auto bi = static_cast<std::size_t>(b.binding);
            if (bi >= bindings.size()) continue;
            scratch[static_cast<std::size_t>(b.slot)][static_cast<std::size_t>(b.channel)] =
                bindings[bi].curve.Evaluate(t);
        }
        for (int slot : s.slots) {
            const auto si = static_cast<std::size_t>(slot);
            if (alive[si])
                acc[si].Add(scratch[si], s.weight, slots_[si].property->blend,
                            slots_[si].property->ChannelCount());
        }
    }

    // Collect every write before making any: setting an active flag runs life-cycle code, which
    // may destroy targets or restart this playback.
    struct Write {
        Ref<Object> holder;
        const AnimatedProperty* property;
        Values values;
    };
    // Kept between calls too; taken out while the writes run, since a write may evaluate again.
    static std::vector<Write> spare;
    std::vector<Write> writes;
    writes.swap(spare);
    writes.clear();
    writes.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!alive[i] || acc[i].count == 0) continue;
        const Slot& slot = slots_[i];
        const int channels = slot.property->ChannelCount();
        Values out = acc[i].Result(slot.property->blend, channels);
        if (slot.property->blend == PropertyBlend::EulerRotation && acc[i].count > 1)
            out = NearestEuler(out, current[i]);
        const bool rotation = slot.property->blend == PropertyBlend::EulerRotation ||
                              slot.property->blend == PropertyBlend::QuaternionRotation;
        if (!rotation)
            for (int c = 0; c < channels; ++c)
                if (!((slot.mask >> c) & 1u))
                    out[static_cast<std::size_t>(c)] = current[i][static_cast<std::size_t>(c)];
        writes.push_back({slot.holder, slot.property, out});
    }
    for (const Write& w : writes)
        if (Object* holder = w.holder.Get()) w.property->write(*holder, w.values.data());
    writes.clear();
    if (writes.capacity() > spare.capacity()) writes.swap(spare);
}

}  // namespace engine
