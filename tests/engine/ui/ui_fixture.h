// A world with a 720x1280 screen and a root canvas, helpers to lay out elements, and pointer feeds.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/platform/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "support/test_world.h"

namespace ui_test {

using engine::GameObject;
using engine::Vector2;

/// Lays out `go` with a RectTransform.
inline engine::RectTransform* Layout(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
                                     Vector2 sizeDelta, Vector2 pivot = {0.5f, 0.5f}) {
    auto* rt = go->GetComponent<engine::RectTransform>();
    if (!rt) rt = go->AddComponent<engine::RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetAnchoredPosition(position);
    rt->SetSizeDelta(sizeDelta);
    rt->SetPivot(pivot);
    return rt;
}

/// A world with a root canvas; usable as a plain object (tables of cases build one per case).
class UiWorld {
public:
    UiWorld() {
        tw.world().SetScreenSize(720, 1280);
        canvas = MakeCanvas("Canvas");
    }

    engine::InputService& input() { return tw.world().Service<engine::InputService>(); }
    engine::EventSystem& events() { return tw.world().Service<engine::EventSystem>(); }

    GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<engine::RectTransform>();
        go->AddComponent<engine::Canvas>()->SetSortingOrder(sortingOrder);
        return go;
    }
    /// An image of `size` centred on its parent's centre, offset by `position`.
    GameObject* Box(const std::string& name, GameObject* parent, Vector2 position, Vector2 size) {
        GameObject* go = GameObject::Create(name, &parent->transform());
        Layout(go, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        go->AddComponent<engine::Image>();
        return go;
    }
    /// An image filling its parent.
    GameObject* Fill(const std::string& name, GameObject* parent) {
        GameObject* go = GameObject::Create(name, &parent->transform());
        Layout(go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        go->AddComponent<engine::Image>();
        return go;
    }

    /// Name of the topmost hit at (x, y), or "" for none.
    std::string HitAt(float x, float y) {
        GameObject* hit = events().Raycast({x, y});
        return hit ? hit->Name() : std::string();
    }

    // --- pointer feeds; each runs one frame ---
    void Down(float x, float y) {
        input().PointerDown({x, y});
        tw.Step();
    }
    void MoveTo(float x, float y) {
        input().PointerMove({x, y});
        tw.Step();
    }
    void Up(float x, float y) {
        input().PointerUp({x, y});
        tw.Step();
    }
    void Tap(Vector2 p) {
        Down(p.x, p.y);
        Up(p.x, p.y);
    }

    engine::testing::TestWorld tw;
    GameObject* canvas = nullptr;
};

class UiFixture : public ::testing::Test, public UiWorld {};

/// Records the pointer events it receives as "Name:event" (drags with their delta) in a shared log.
class PressRecorder : public engine::Behaviour,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerClickHandler {
public:
    std::vector<std::string>* log = nullptr;
    /// The name logged; the object's name when empty.
    std::string tag;
    /// Called after each recorded event with its name ("down", "up", "click", "begin", "drag", "end").
    std::function<void(const std::string&)> after;

    void OnPointerDown(const engine::PointerEventData&) override { Record("down"); }
    void OnPointerUp(const engine::PointerEventData&) override { Record("up"); }
    void OnPointerClick(const engine::PointerEventData&) override { Record("click"); }

protected:
    void Record(const std::string& event, std::string detail = "") {
        if (log) log->push_back((tag.empty() ? gameObject().Name() : tag) + ":" + event + detail);
        if (after) after(event);
    }
};

class DragRecorder : public PressRecorder,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
public:
    void OnBeginDrag(const engine::PointerEventData& e) override { Record("begin", Delta(e)); }
    void OnDrag(const engine::PointerEventData& e) override { Record("drag", Delta(e)); }
    void OnEndDrag(const engine::PointerEventData&) override { Record("end"); }

private:
    static std::string Delta(const engine::PointerEventData& e) {
        return "(" + std::to_string(static_cast<int>(e.delta.x)) + "," +
               std::to_string(static_cast<int>(e.delta.y)) + ")";
    }
};

}  // namespace ui_test
