/*
 * Exercises name-keyed material properties and the way a renderer obtains a private copy of its
 * material. Floats, colors and textures are looked up by name and kind, so one name can hold a
 * float and a color at once, and a lookup that finds nothing returns a fallback. Clone() yields a
 * material whose later edits stay its own, while texture pointers are carried over. The renderer
 * test builds on that: both renderers start on one shared material, and the first Material() call
 * on one of them swaps in a copy that SharedMaterial() then reports as well.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;

namespace {

TEST(Material, MissingPropertiesReadTheFallback) {
    Material m("DirtMask");
    EXPECT_EQ(m.Shader(), "DirtMask");
    EXPECT_EQ(Material().Shader(), "Lit");
    EXPECT_FALSE(m.HasFloat("_MaskOpacity"));
    EXPECT_FLOAT_EQ(m.GetFloat("_MaskOpacity"), 0.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_MaskOpacity", 1.0f), 1.0f);
    EXPECT_FALSE(m.HasColor("_Color"));
    EXPECT_EQ(m.GetColor("_Color"), Color::White());
    EXPECT_EQ(m.GetColor("_Color", Color::Black()), Color::Black());
    EXPECT_FALSE(m.HasTexture("Mask"));
    EXPECT_EQ(m.GetTexture("Mask"), nullptr);
}

TEST(Material, SetValuesReadBackAndKindsAreSeparate) {
    Material m;
    auto tex = std::make_shared<Texture2D>(2, 2);
    m.SetFloat("Smoothness", 0.25f);
    m.SetFloat("Smoothness", 0.75f);  // overwrite
    m.SetColor("Smoothness", Color(1, 0, 0, 1));
    m.SetTexture("Mask", tex);
    EXPECT_FLOAT_EQ(m.GetFloat("Smoothness", 9.0f), 0.75f);
    EXPECT_EQ(m.GetColor("Smoothness"), Color(1, 0, 0, 1));
    EXPECT_EQ(m.GetTexture("Mask"), tex);
    EXPECT_FALSE(m.HasFloat("Mask")) << "a texture named Mask is not a float named Mask";
    // Two writes to one name leave a single float entry, and the color of the same name is not
    // counted here.
    EXPECT_EQ(m.Floats().size(), 1u);

    // Assigning null removes the entry instead of storing an empty one, so HasTexture() turns
    // false and the map is empty again.
    m.SetTexture("Mask", nullptr);
    EXPECT_FALSE(m.HasTexture("Mask"));
    EXPECT_TRUE(m.Textures().empty());
}

TEST(Material, CloneHasItsOwnValuesButSharesTextures) {
    Material m("Transparent");
    m.name = "foam";
    auto tex = std::make_shared<Texture2D>(2, 2);
    m.SetTexture("Mask", tex);
    m.SetFloat("_MaskOpacity", 1.0f);
    m.SetColor("_Color", Color(0, 1, 0, 1));

    auto copy = m.Clone();
    EXPECT_EQ(copy->Shader(), "Transparent");
    EXPECT_EQ(copy->name, "foam");
    EXPECT_FLOAT_EQ(copy->GetFloat("_MaskOpacity"), 1.0f);
    EXPECT_EQ(copy->GetColor("_Color"), Color(0, 1, 0, 1));
    EXPECT_EQ(copy->GetTexture("Mask"), tex);

    // One edit for each kind of state, plus a name the source never had: a table still shared with
    // the source would show up in the checks on m below.
    copy->SetFloat("_MaskOpacity", 0.0f);
    copy->SetColor("_Color", Color::Black());
    copy->SetTexture("Mask", std::make_shared<Texture2D>(1, 1));
    copy->SetShader("Unlit");
    copy->SetFloat("Smoothness", 0.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_MaskOpacity"), 1.0f);
    EXPECT_EQ(m.GetColor("_Color"), Color(0, 1, 0, 1));
    EXPECT_EQ(m.GetTexture("Mask"), tex);
    EXPECT_EQ(m.Shader(), "Transparent");
    EXPECT_FALSE(m.HasFloat("Smoothness"));

    // The same independence in the other direction: the copy keeps its 0.0 when the source
    // changes.
    m.SetFloat("_MaskOpacity", 0.5f);
    EXPECT_FLOAT_EQ(copy->GetFloat("_MaskOpacity"), 0.0f);
}

TEST(MeshRenderer, MaterialMakesOneCopyForThisRenderer) {
    TestWorld tw;
    auto shared = std::make_shared<Material>("Lit");
    shared->SetFloat("Smoothness", 0.2f);
    auto* a = tw.scene().CreateGameObject("A")->AddComponent<MeshRenderer>();
    auto* b = tw.scene().CreateGameObject("B")->AddComponent<MeshRenderer>();
    EXPECT_EQ(a->Material(), nullptr) << "no material assigned, none made";
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    auto own = a->Material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->Material(), own) << "the copy is made once";
    EXPECT_EQ(a->SharedMaterial(), own);
    own->SetFloat("Smoothness", 0.9f);
    EXPECT_FLOAT_EQ(shared->GetFloat("Smoothness"), 0.2f);
    EXPECT_EQ(b->SharedMaterial(), shared);

    // Swapping the material back makes the next Material() copy the new one.
    a->SetMaterial(shared);
    // SetMaterial() stores the given pointer itself; no copy is made until Material() is called
    // again.
    EXPECT_EQ(a->SharedMaterial(), shared);
    auto again = a->Material();
    EXPECT_NE(again, shared);
    // 0.2 comes from the shared material; the 0.9 written to the earlier copy is gone with that
    // copy.
    EXPECT_FLOAT_EQ(again->GetFloat("Smoothness"), 0.2f);
}

}  // namespace
