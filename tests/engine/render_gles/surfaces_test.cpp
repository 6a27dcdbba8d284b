// The 3D passes: sky, lit and unlit surfaces, face orientation, the dirt mask, blob shadows.
#include <gtest/gtest.h>

#include "engine/render/sky.h"
#include "gles_fixture.h"

namespace gles_test {
namespace {

using Surfaces = GlesFixture;

// Row 0 of an image is its bottom row, so the top colour is looked for in row kHeight - 1 and the
// bottom colour in row 0. The three cases cover no material at all, a material with both colours,
// and one that sets a single colour.
TEST_F(Surfaces, SkyIsAVerticalGradientOfOpaquePixels) {
    struct Case {
        const char* name;
        std::shared_ptr<Material> material;
        Color top, bottom;
    };
    auto both = std::make_shared<Material>("Sky");
    both->SetColor("Top", Color(0.1f, 0.2f, 0.9f));
    both->SetColor("Bottom", Color(0.9f, 0.7f, 0.2f));
    // "Bottom" is left unset here, so the third case expects black at the top and
    // Sky::kDefaultBottom at the bottom: each missing colour falls back on its own.
    auto topOnly = std::make_shared<Material>("Sky");
    topOnly->SetColor("Top", Color(0.0f, 0.0f, 0.0f));
    const Case cases[] = {
        {"default", nullptr, Sky::kDefaultTop, Sky::kDefaultBottom},
        {"material", both, Color(0.1f, 0.2f, 0.9f), Color(0.9f, 0.7f, 0.2f)},
        {"top only", topOnly, Color(0.0f, 0.0f, 0.0f), Sky::kDefaultBottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the sky material of the one before; the null of the first case asks
        // for the default colours.
        world().Service<Sky>().SetMaterial(c.material);
        const RenderImage image = Frame();
        ASSERT_EQ(image.width, kWidth);
        ASSERT_EQ(image.height, kHeight);
        // The outermost rows have their centres half a row inside the gradient, so they may miss
        // the end colours slightly; the tolerance of 2 allows for that and for rounding.
        EXPECT_TRUE(Near(image.Pixel(5, kHeight - 1), Bytes(c.top), 2));
        EXPECT_TRUE(Near(image.Pixel(kWidth - 5, 0), Bytes(c.bottom), 2));
        EXPECT_TRUE(Near(image.Pixel(kWidth / 2, kHeight / 2), Bytes(Color::Lerp(c.bottom, c.top, 0.5f)), 2));
        for (int x : {0, kWidth / 3, kWidth - 1})
            EXPECT_EQ(image.Pixel(x, 40), image.Pixel(0, 40)) << "rows are even";
        bool opaque = true;
        // Starting at 3 and stepping by 4 visits the alpha byte of each RGBA pixel. The results go
        // into one flag, so a failure is reported once and not for each pixel.
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) opaque = opaque && image.rgba[i] == 255;
        EXPECT_TRUE(opaque);
    }
}

TEST_F(Surfaces, SkyTextureFillsTheScreenBottomRowFirst) {
    // One texel wide and two high: texel row 0, red, has to end up at the bottom of the screen,
    // and row 1, blue, at the top.
    auto texture = std::make_shared<Texture2D>(1, 2);
    texture->SetPixel32(0, 0, {200, 0, 0, 255});
    texture->SetPixel32(0, 1, {0, 0, 200, 255});
    texture->Apply();
    auto sky = std::make_shared<Material>("Sky");
    sky->SetTexture("_MainTex", texture);
    world().Service<Sky>().SetMaterial(sky);
    const RenderImage image = Frame();
    // Both samples lie close to the screen's ends, well away from the middle, where filtering may
    // mix the two texels.
    EXPECT_TRUE(Near(image.Pixel(10, 2), {200, 0, 0, 255}, 8));
    EXPECT_TRUE(Near(image.Pixel(10, kHeight - 3), {0, 0, 200, 255}, 8));
}

TEST_F(Surfaces, LitCubeShowsItsFacesLitFromAbove) {
    Camera* camera = MakeCamera({0.0f, 2.5f, -4.0f}, {0.0f, 0.0f, 0.0f});
    MakeRenderer("Cube", primitives::Box(), MakeMaterial("Lit", Color(0.8f, 0.1f, 0.1f)));
    // Switching the camera's object off takes the cube out of the picture and leaves the sky,
    // which gives a reference for the pixels around the cube. The object has to be active again
    // before the next Frame, or the cube would be missing there too.
    const RenderImage sky = [&] {
        RenderImage empty;
        camera->gameObject().SetActive(false);
        empty = Frame();
        camera->gameObject().SetActive(true);
        return empty;
    }();
    const RenderImage image = Frame();

    // The camera looks from negative z and from above, so of the unit box it sees the face at z =
    // -0.5 and the one at y = 0.5. Both samples are face centres, far from the edges.
    const Color32 front = PixelAt(image, *camera, {0.0f, 0.0f, -0.5f});
    const Color32 top = PixelAt(image, *camera, {0.0f, 0.5f, 0.0f});
    // The base colour has equal green and blue (0.1 each) and strong red (0.8). Shading may scale
    // the colour, but red must still lead clearly and the other two stay together.
    for (Color32 face : {front, top}) {
        EXPECT_GT(face.r, face.g + 60) << "the cube's own red";
        EXPECT_LT(std::abs(face.g - face.b), 8);
    }
    EXPECT_GT(top.r, front.r + 20) << "the key light comes from above";
    // Away from the cube the sky is untouched.
    for (auto [x, y] : {std::pair{2, 2}, {kWidth - 3, kHeight - 3}, {2, kHeight / 2}})
        EXPECT_EQ(image.Pixel(x, y), sky.Pixel(x, y));
    EXPECT_EQ(device().LastFrameStats().drawCalls, 2) << "sky + cube";
    // The sky counts as a single triangle; the box has six faces of two triangles each.
    EXPECT_EQ(device().LastFrameStats().triangles, 1 + 12);
}

TEST_F(Surfaces, SmoothnessAddsAHighlight) {
    Camera* camera = MakeCamera({0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f});
    auto material = MakeMaterial("Lit", Color(0.4f, 0.4f, 0.4f));
    MakeRenderer("Ball", primitives::UVSphere(0.8f, 32, 24), material);
    // Each call renders a new frame, so it sees the material's current Smoothness. Only pixels
    // less than 30 from the spot where the ball's centre lands on the screen are considered.
    const auto brightest = [&] {
        const RenderImage image = Frame();
        int best = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (ColorDistance(image.Pixel(x, y), {0, 0, 0, 255}) > best &&
                    glm::length(Vector2(x, y) - Vector2(camera->WorldToScreenPoint(Vector3(0.0f)))) < 30.0f)
                    best = image.Pixel(x, y).g;
        return best;
    };
    // The same ball, camera and material serve both frames, so the highlight alone can account for
    // the gap of more than 40.
    material->SetFloat("Smoothness", 0.0f);
    const int matte = brightest();
    material->SetFloat("Smoothness", 1.0f);
    const int shiny = brightest();
    EXPECT_GT(shiny, matte + 40);
}

TEST_F(Surfaces, OnlyFrontFacesDrawUnlessDoubleSided) {
    struct Case {
        const char* name;
        Vector3 euler, scale;
        bool doubleSided, visible;
    };
    // Scaling x by -1 reverses the winding of the triangles without turning the quad round. The
    // third case therefore fails if culling goes by the winding alone and ignores the mirrored
    // transform.
    const Case cases[] = {
        {"facing the camera", {0, 0, 0}, {1, 1, 1}, false, true},
        {"turned away", {0, 180, 0}, {1, 1, 1}, false, false},
        {"mirrored, still facing", {0, 0, 0}, {-1, 1, 1}, false, true},
        {"turned away, double-sided", {0, 180, 0}, {1, 1, 1}, true, true},
    };
    Camera* camera = MakeCamera({0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 0.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto material = MakeMaterial("Unlit", Color(0.0f, 1.0f, 0.0f));
        if (c.doubleSided) material->SetFloat("_DoubleSided", 1.0f);
        MeshRenderer* quad =
            MakeRenderer("Quad", primitives::Quad(), material, Vector3(0.0f), c.euler, c.scale);
        // Unlit pure green comes out exactly as set, so an exact comparison tells whether the quad
        // was drawn; if it was culled, the sky is at this pixel instead.
        const Color32 centre = PixelAt(Frame(), *camera, Vector3(0.0f));
        EXPECT_EQ((centre == Color32{0, 255, 0, 255}), c.visible);
        // The quads of all cases stand in the same place. One left over from "facing the camera"
        // would show green in the next case, which expects nothing to be drawn.
        DestroyImmediate(&quad->gameObject());
    }
}

// The dirt mask: green 1 is dirt, 0 clean; clearing one half of the mask changes that half of the
// drawn quad and nothing else.
TEST_F(Surfaces, DirtMaskShowsDirtWhereTheGreenChannelIs) {
    struct Case {
        const char* name;
        bool clearLeft;  // else the bottom half
    };
    Camera* camera = MakeCamera({0.0f, 0.0f, -2.2f}, {0.0f, 0.0f, 0.0f});
    for (const Case c : {Case{"left half", true}, Case{"bottom half", false}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a new mask that is dirt all over; reusing the first one would start the
        // second case with its left half already clean.
        auto mask = std::make_shared<Texture2D>(32, 32, Color(0.0f, 1.0f, 0.0f, 1.0f));
        auto material = std::make_shared<Material>("DirtMask");
        material->SetColor("_Color", Color(0.95f, 0.95f, 0.95f));
        material->SetColor("_DirtColor", Color(0.45f, 0.30f, 0.15f));
        material->SetTexture("Mask", mask);
        material->SetFloat("_MaskOpacity", 1.0f);
        MeshRenderer* quad = MakeRenderer("Hoof", primitives::Quad(Vector2(2.0f, 2.0f)), material);
        const RenderImage dirty = Frame();
        // Texel row 0 is the bottom one, so y < 16 clears the lower half, just as x < 16 clears
        // the left half.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (c.clearLeft ? x < 16 : y < 16) mask->SetPixel32(x, y, {0, 0, 0, 255});
        // Apply follows the pixel writes and comes before the next Frame, an order kept for each
        // texture edited in these tests.
        mask->Apply();
        const RenderImage cleaned = Frame();

        // The quad is 2 by 2 around the origin, so these two corners bound it on the screen. The
        // 32 mask texels span that width, which gives the size of one texel in pixels.
        const Vector3 lo = camera->WorldToScreenPoint({-1.0f, -1.0f, 0.0f});
        const Vector3 hi = camera->WorldToScreenPoint({1.0f, 1.0f, 0.0f});
        const float texel = (hi.x - lo.x) / 32.0f;
        const float margin = 2.0f * texel;  // filtering blends texels next to the painted edge
        const Vector3 mid = camera->WorldToScreenPoint(Vector3(0.0f));
        int changed = 0, inPainted = 0, unchangedElsewhere = 0, elsewhere = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Projected corners are continuous coordinates, so pixels are compared by their
                // centres, half a pixel in from their lower left corner.
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const bool inside =
                    px > lo.x + margin && px < hi.x - margin && py > lo.y + margin && py < hi.y - margin;
                // Signed distance from the quad's middle line along the axis that was cleared:
                // negative in the cleared half, positive in the half that is still dirty.
                const float along = c.clearLeft ? px - mid.x : py - mid.y;
                const bool painted = inside && along < -margin;
                // Two bands are counted on neither side: the one along the middle line, and the
                // one at the quad's border, from one pixel outside it to the margin inside it.
                // Filtering and edge rounding make the result there uncertain.
                const bool far = !inside || along > margin;
                const bool same = dirty.Pixel(x, y) == cleaned.Pixel(x, y);
                if (painted) {
                    ++inPainted;
                    changed += same ? 0 : 1;
                } else if (far &&
                           (px < lo.x - 1 || px > hi.x + 1 || py < lo.y - 1 || py > hi.y + 1 || inside)) {
                    ++elsewhere;
                    unchangedElsewhere += same ? 1 : 0;
                }
            }
        }
        // Without this, a projection that missed the quad would leave both counts at 0 and the
        // equality below would hold for nothing.
        ASSERT_GT(inPainted, 500);
        EXPECT_EQ(changed, inPainted) << "every pixel of the cleared half changes";
        EXPECT_EQ(unchangedElsewhere, elsewhere) << "the other half and the background stay as they were";
        // The cleared half shows the base colour, lighter than the dirt.
        const Color32 clean = cleaned.Pixel(static_cast<int>(c.clearLeft ? lo.x + 4 * texel : mid.x),
                                            static_cast<int>(c.clearLeft ? mid.y : lo.y + 4 * texel));
        const Color32 dirt = dirty.Pixel(static_cast<int>(c.clearLeft ? lo.x + 4 * texel : mid.x),
                                         static_cast<int>(c.clearLeft ? mid.y : lo.y + 4 * texel));
        // Blue separates the two colours best: 0.95 against 0.15, while red differs by only 0.50.
        // The samples lie four texels inside the quad's edge, beyond the two-texel margin.
        EXPECT_GT(clean.b, dirt.b + 60);

        // Mask opacity 0 hides all the dirt: the quad looks wholly clean.
        material->SetFloat("_MaskOpacity", 0.0f);
        // This frame still has dirt in half of the mask. It must equal, byte for byte, the frame
        // below with full opacity and a mask with no dirt left.
        const RenderImage faded = Frame();
        mask->Fill(Color(0.0f, 0.0f, 0.0f, 1.0f));
        mask->Apply();
        material->SetFloat("_MaskOpacity", 1.0f);
        EXPECT_EQ(faded.rgba, Frame().rgba);
        DestroyImmediate(&quad->gameObject());
    }
}

TEST_F(Surfaces, DirtOverlayIsTransparentWhereClean) {
    Camera* camera = MakeCamera({0.0f, 0.0f, -2.2f}, {0.0f, 0.0f, 0.0f});
    // The coat lies 0.01 farther from the camera than the foam, so the two quads do not compete
    // for the same depth.
    MakeRenderer("Coat", primitives::Quad(Vector2(2.0f, 2.0f)),
                 MakeMaterial("Unlit", Color(1.0f, 0.0f, 0.0f)), {0.0f, 0.0f, 0.01f});
    // Sixteen texels across two units: x = -0.6 falls at u = 0.2, in texel 3, and x = 0.6 at u =
    // 0.8, in texel 12. Both are well away from the step between texels 7 and 8.
    auto mask = std::make_shared<Texture2D>(16, 1, Color(0.0f, 1.0f, 0.0f, 1.0f));
    for (int x = 0; x < 8; ++x) mask->SetPixel32(x, 0, {0, 0, 0, 255});  // the left half is clean
    mask->Apply();
    auto foam = std::make_shared<Material>("DirtMask");
    foam->SetTexture("Mask", mask);
    foam->SetColor("_DirtColor", Color(0.0f, 0.0f, 1.0f));
    foam->SetFloat("_Overlay", 1.0f);
    // Without lighting the colours reach the screen unchanged, which the exact comparisons below
    // depend on.
    foam->SetFloat("_Unlit", 1.0f);
    MakeRenderer("Foam", primitives::Quad(Vector2(2.0f, 2.0f)), foam);
    const RenderImage image = Frame();
    EXPECT_EQ(PixelAt(image, *camera, {-0.6f, 0.0f, 0.0f}), (Color32{255, 0, 0, 255}))
        << "the coat shows through";
    EXPECT_EQ(PixelAt(image, *camera, {0.6f, 0.0f, 0.0f}), (Color32{0, 0, 255, 255})) << "the dirt covers it";
}

TEST_F(Surfaces, DirtSmoothnessShinesOnlyWhereClean) {
    Camera* camera = MakeCamera({0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f});
    auto mask = std::make_shared<Texture2D>(8, 8, Color(0.0f, 1.0f, 0.0f, 1.0f));
    auto material = std::make_shared<Material>("DirtMask");
    material->SetColor("_Color", Color(0.4f, 0.4f, 0.4f));
    material->SetTexture("Mask", mask);
    material->SetColor("_DirtColor", Color(0.4f, 0.4f, 0.4f));  // same colour: only the shine differs
    MakeRenderer("Ball", primitives::UVSphere(0.8f, 32, 24), material);
    material->SetFloat("Smoothness", 0.0f);
    const RenderImage matte = Frame();
    material->SetFloat("Smoothness", 1.0f);
    // The mask is still dirt everywhere, so raising Smoothness from 0 to 1 must not alter a single
    // byte.
    EXPECT_EQ(matte.rgba, Frame().rgba) << "dirt takes no highlight";
    // Smoothness stays at 1 and both colours are equal, so once the mask is clean only the
    // highlight can make the picture differ from the matte one.
    mask->Fill(Color(0.0f, 0.0f, 0.0f, 1.0f));
    mask->Apply();
    EXPECT_NE(matte.rgba, Frame().rgba) << "the clean surface shines";
    (void)camera;
}

TEST_F(Surfaces, BlobShadowDarkensTheGroundUnderFlaggedRenderers) {
    Camera* camera = MakeCamera({0.0f, 3.0f, -3.0f}, {0.0f, 0.0f, 0.0f});
    MakeRenderer("Ground", primitives::Quad(Vector2(6.0f, 6.0f)),
                 MakeMaterial("Unlit", Color(0.7f, 0.6f, 0.4f)), Vector3(0.0f), Vector3(90.0f, 0.0f, 0.0f));
    auto ballMaterial = MakeMaterial("Lit", Color(0.9f, 0.9f, 0.9f));
    const Vector3 ball(1.0f, 0.5f, 0.0f);
    MakeRenderer("Ball", primitives::UVSphere(0.5f), ballMaterial, ball);
    // The ball is drawn in both frames; only the flag changes between them, so each differing
    // pixel comes from the blob shadow.
    const RenderImage plain = Frame();
    ballMaterial->SetFloat("_BlobShadow", 1.0f);
    const RenderImage shadowed = Frame();
    EXPECT_EQ(device().LastFrameStats().drawCalls, 4) << "sky, ground, ball, one batch of shadows";

    // Every pixel that changed is darker ground near the ball's foot, and there are plenty.
    int darker = 0, wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Color32 before = plain.Pixel(x, y), after = shadowed.Pixel(x, y);
            if (before == after) continue;
            const Ray ray =
                camera->ScreenPointToRay(Vector2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            // Follows the pixel's ray to the plane y = 0. From a height of 3 with a direction
            // whose y is -0.6, the distance is 5 and the point lands on the ground.
            const Vector3 ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
            // The shadow may reach 1.6 times the ball's radius of 0.5, that is 0.8 from the foot.
            // The sample 0.6 beside the ball further down is thus outside the ball but within its
            // shadow.
            const bool nearFoot = glm::length(Vector2(ground.x - ball.x, ground.z - ball.z)) < 0.5f * 1.6f;
            if (after.r < before.r && after.g < before.g && nearFoot)
                ++darker;
            else
                ++wrong;
        }
    EXPECT_GT(darker, 60);
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(PixelAt(shadowed, *camera, {ball.x - 0.6f, 0.0f, 0.0f}).r + 10,
              PixelAt(plain, *camera, {ball.x - 0.6f, 0.0f, 0.0f}).r)
        << "beside the ball";
}

TEST_F(Surfaces, CastersThrowSoftShadowsOfTheKeyLight) {
    Camera* camera = MakeCamera({0.0f, 5.0f, -2.0f}, {0.0f, 0.0f, 0.0f});
    MakeRenderer("Ground", primitives::Quad(Vector2(6.0f, 6.0f)),
                 MakeMaterial("Lit", Color(0.7f, 0.6f, 0.4f)), Vector3(0.0f), Vector3(90.0f, 0.0f, 0.0f));
    auto ballMaterial = MakeMaterial("Lit", Color(0.9f, 0.9f, 0.9f));
    const Vector3 ball(0.0f, 1.2f, 0.0f);
    const auto sphere = primitives::UVSphere(0.3f);
    MakeRenderer("Ball", sphere, ballMaterial, ball);
    const RenderImage plain = Frame();
    EXPECT_EQ(device().LastFrameStats().shadowDrawCalls, 0) << "nothing casts";
    ballMaterial->SetFloat("_CastShadows", 1.0f);
    const RenderImage shadowed = Frame();
    const RenderStats& stats = device().LastFrameStats();
    // Shadow map draws have their own counter and are also part of drawCalls, which is why the
    // total below is 4 and not 3.
    EXPECT_EQ(stats.shadowDrawCalls, 1);
    EXPECT_EQ(stats.shadowTriangles, static_cast<std::int64_t>(sphere->TriangleCount()));
    EXPECT_EQ(stats.drawCalls, 4) << "sky, ground, ball, and the ball into the shadow map";

    // The shadow lies where the light through the ball's centre meets the ground; the light
    // comes from the upper right, in front of the view.
    const Vector3 toLight = math::Normalized(Vector3(0.35f, 0.8f, -0.5f));
    // Goes from the ball against the light until y reaches 0. The normalisation cancels out: 1.2 /
    // 0.8 = 1.5, so the centre is at (-0.525, 0, 0.75).
    const Vector3 centre = ball - toLight * (ball.y / toLight.y);
    const Color32 lit = PixelAt(plain, *camera, centre), dark = PixelAt(shadowed, *camera, centre);
    EXPECT_LT(dark.r + 40, lit.r) << "the ground under the ball's shadow";
    EXPECT_GT(dark.r, 20) << "the fill light still reaches it";
    for (const Vector3& away :
         {Vector3(1.5f, 0.0f, -1.0f), Vector3(-1.5f, 0.0f, -1.0f), Vector3(1.0f, 0.0f, 1.5f)})
        EXPECT_TRUE(Near(PixelAt(shadowed, *camera, away), PixelAt(plain, *camera, away), 2))
            << "open ground";
    // The lit side of the ball does not shadow itself.
    const Vector3 litSide = ball + toLight * 0.3f;
    // This point is on the ball's surface, one radius towards the light. A depth comparison
    // without enough bias would darken it with the ball's own shadow.
    EXPECT_TRUE(Near(PixelAt(shadowed, *camera, litSide), PixelAt(plain, *camera, litSide), 3));

    // Soft edge: seen closely, across the shadow's border (to the left along the ground, where the
    // ball hides none of it) the ground brightens over several pixels, not at once.
    const Vector3 side = math::Normalized(glm::cross(Vector3(0.0f, 1.0f, 0.0f), toLight));
    // Walks outward in steps of 0.005 until red reaches halfway between shadow and open ground:
    // with 60 and 150 it stops at 105. Sideways to the light the shadow is about as wide as the
    // ball, so the border is expected near 0.3, and the limit of 0.6 ends a search that finds
    // none.
    float edge = 0.0f;
    while (edge < 0.6f && PixelAt(shadowed, *camera, centre + side * edge).r < (lit.r + dark.r) / 2)
        edge += 0.005f;
    ASSERT_LT(edge, 0.6f);
    const Vector3 border = centre + side * edge;
    // The step back of 0.3 keeps the view from pointing straight down, where the direction would
    // be parallel to the up axis.
    camera->transform().SetPosition(border + Vector3(0.0f, 1.5f, -0.3f));
    camera->transform().LookAt(border);
    // From about 1.53 away, 8 degrees take in roughly 0.21 units of ground, so the 0.08 sampled
    // below is spread over many pixels.
    camera->SetFieldOfView(8.0f);
    const RenderImage close = Frame();
    std::vector<int> row;
    for (float t = -0.04f; t <= 0.04f; t += 0.001f)
        row.push_back(PixelAt(close, *camera, border + side * t).r);
    int between = 0;
    for (std::size_t i = 1; i < row.size(); ++i) {
        EXPECT_GE(row[i] + 2, row[i - 1]) << "brightening outward, step " << i;
        // Neighbouring samples can hit the same pixel, so a shade counts only when it differs from
        // the one before and is clearly neither full shadow nor open ground.
        if (row[i] != row[i - 1] && row[i] < lit.r - 4 && row[i] > dark.r + 4) ++between;
    }
    EXPECT_LT(row.front(), dark.r + 4);
    EXPECT_GT(row.back(), lit.r - 4);
    EXPECT_GE(between, 4) << "shades between the shadow and the open ground";
}

TEST_F(Surfaces, TransparentSurfacesBlendFarthestFirst) {
    Camera* camera = MakeCamera({0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f});
    // The near quad is created first on purpose for the check: drawing in creation order would put
    // the blue one on top and fail it.
    MakeRenderer("Near", primitives::Quad(), MakeMaterial("Transparent", Color(1.0f, 0.0f, 0.0f, 0.5f)),
                 {0.0f, 0.0f, -0.5f});
    MakeRenderer("Far", primitives::Quad(), MakeMaterial("Transparent", Color(0.0f, 0.0f, 1.0f, 0.5f)),
                 {0.0f, 0.0f, 0.5f});
    for (MeshRenderer* r : world().scene().FindObjectsOfType<MeshRenderer>())
        r->SharedMaterial()->SetFloat("_Unlit", 1.0f);
    const Color32 centre = PixelAt(Frame(), *camera, Vector3(0.0f));
    // Far blue first, then near red over it: red dominates, blue shows through, and alpha stays opaque.
    EXPECT_GT(centre.r, centre.b);
    // Half-and-half blending over a sky s gives blue 0.5 + 0.5s, then the red quad halves that to
    // 0.25 + 0.25s, at least 64 of 255. Red ends at 0.5 or more; in the wrong order the two would
    // swap.
    EXPECT_GT(centre.b, 40);
    EXPECT_EQ(centre.a, 255);
}

TEST_F(Surfaces, NothingIsDrawnWithoutADevice) {
    // The type is spelled out because a bare nullptr gives the template nothing to deduce it from.
    renderSystem().SetDevice<RenderDevice>(nullptr);
    MakeCamera({0.0f, 0.0f, -3.0f}, Vector3(0.0f));
    // The world still steps twice with a camera in place; the steps must go through without
    // counting a frame or leaving statistics.
    tw().Step(2);
    RenderImage image;
    EXPECT_FALSE(renderSystem().Capture(image));
    EXPECT_EQ(renderSystem().LastFrameStats(), RenderStats{});
    EXPECT_EQ(renderSystem().FramesRendered(), 0);
}

}  // namespace
}  // namespace gles_test
