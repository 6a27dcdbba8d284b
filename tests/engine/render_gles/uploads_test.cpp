// What reaches the GPU per frame: texture rectangles, meshes once per version, draw calls.
#include <gtest/gtest.h>

#include "gles_fixture.h"

namespace gles_test {
namespace {

using Uploads = GlesFixture;

// Uploads are counted in bytes at four per pixel, so the expected figures show exactly which
// rectangle was sent. The steps build on one another: each expectation relies on the earlier
// frames having sent everything applied before it.
TEST_F(Uploads, TexturesUploadWholeOnceThenOnlyTheirChangedRectangle) {
    MakeCamera({0.0f, 0.0f, -2.0f}, Vector3(0.0f));
    auto texture = std::make_shared<Texture2D>(64, 64, Color::White());
    auto material = MakeMaterial("Unlit", Color::White());
    material->SetTexture("_MainTex", texture);
    MakeRenderer("Quad", primitives::Quad(), material);

    // Each call runs one frame and reads that frame's count, so calling it also uses up the
    // pending rectangle. An extra call between two checks would turn the next expected size into
    // 0.
    const auto uploaded = [&] {
        tw().Step();
        return device().LastFrameStats().textureUploadBytes;
    };
    EXPECT_EQ(uploaded(), 64 * 64 * 4) << "first sight: the whole texture";
    EXPECT_EQ(uploaded(), 0) << "nothing changed";

    // The block covers x 20 to 23 and y 30 to 33. SetPixel32 alone sends nothing; the rectangle
    // becomes due only with Apply, hence the 0 before it and 64 after.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) texture->SetPixel32(20 + x, 30 + y, {255, 0, 0, 255});
    EXPECT_EQ(uploaded(), 0) << "written but not applied";
    texture->Apply();
    EXPECT_EQ(uploaded(), 4 * 4 * 4) << "a 4x4 write uploads 64 bytes";
    EXPECT_EQ(device().LastFrameStats().textureUploads, 1);

    // Two applies in one frame: their rectangles merge into one upload.
    texture->SetPixel32(0, 0, {0, 0, 255, 255});
    texture->Apply();
    texture->SetPixel32(9, 4, {0, 0, 255, 255});
    texture->Apply();
    // The merged rectangle runs from (0, 0) to (9, 4) inclusive, 10 wide and 5 high, so 200 bytes
    // go up although only two pixels changed.
    EXPECT_EQ(uploaded(), 10 * 5 * 4);
    EXPECT_EQ(device().LastFrameStats().textureUploads, 1);

    // A texture that is not drawn keeps its rectangle until it is.
    material->SetTexture("_MainTex", nullptr);
    texture->SetPixel32(63, 63, {0, 255, 0, 255});
    texture->Apply();
    EXPECT_EQ(uploaded(), 0);
    material->SetTexture("_MainTex", texture);
    // Four bytes is the single pixel at (63, 63). A full 16384 here would mean the device had
    // dropped its copy while the material did not use the texture.
    EXPECT_EQ(uploaded(), 4);
}

TEST_F(Uploads, APreparedMaterialsTexturesGoWithTheNextFrameNotWithTheirFirstUse) {
    MakeCamera({0.0f, 0.0f, -2.0f}, Vector3(0.0f));
    auto first = MakeMaterial("Unlit", Color::White());
    MeshRenderer* quad = MakeRenderer("Quad", primitives::Quad(), first);
    auto later = MakeMaterial("Unlit", Color::White());
    auto texture = std::make_shared<Texture2D>(32, 16, Color(0.5f, 0.2f, 0.1f, 1.0f));
    later->SetTexture("_MainTex", texture);
    // This frame is drawn before `later` is prepared, which gets the quad's own uploads out of the
    // way. What the next frame sends can then only come from Prepare.
    Frame();

    renderSystem().Prepare(*later);
    tw().Step();
    EXPECT_EQ(device().LastFrameStats().textureUploadBytes, 32 * 16 * 4) << "sent with the next frame";
    tw().Step();
    EXPECT_EQ(device().LastFrameStats().textureUploadBytes, 0) << "once";

    // Put on the renderer, it draws at once and sends nothing; its changes still follow.
    quad->SetSharedMaterial(later);
    const RenderImage image = Frame();
    EXPECT_EQ(device().LastFrameStats().textureUploadBytes, 0);
    // The white material leaves the texture's colour as it is: 0.5 * 255 is about 128 and 0.2 *
    // 255 is 51. The margin of 3 allows for rounding on the way to the screen.
    const Color32 centre = image.Pixel(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre.r, 128, 3);
    EXPECT_NEAR(centre.g, 51, 3);
    texture->SetPixel32(1, 1, {0, 0, 255, 255});
    texture->Apply();
    tw().Step();
    EXPECT_EQ(device().LastFrameStats().textureUploadBytes, 4);
}

TEST_F(Uploads, RectangleUploadsGiveTheSamePictureAsAWholeUpload) {
    MakeCamera({0.0f, 0.0f, -1.3f}, Vector3(0.0f));
    auto texture =
        std::make_shared<Texture2D>(37, 23, Color(0.2f, 0.3f, 0.4f, 1.0f));  // odd sizes: row length matters
    texture->Apply();
    auto material = MakeMaterial("Unlit", Color::White());
    material->SetTexture("_MainTex", texture);
    MakeRenderer("Quad", primitives::Quad(), material);
    // The first frame sends the whole texture, so the stamps below travel as changed rectangles
    // and not as part of a first upload.
    Frame();
    // Stamps across the texture, some wrapping over its edges, applied on different frames.
    const int stamps[][2] = {{3, 4}, {30, 20}, {35, 1}, {-2, 10}, {18, 22}};
    std::uint8_t shade = 40;
    for (const auto& s : stamps) {
        // A stamp is 6 by 5 pixels. The one at (35, 1) covers x 35 to 40 in a texture 37 wide, so
        // its last four columns land on 0 to 3; the one at (30, 20) passes the top, with rows 23
        // and 24 landing on 0 and 1.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                texture->SetPixel32(s[0] + x, s[1] + y, {shade, std::uint8_t(255 - shade), 90, 255});
        texture->Apply();
        shade = static_cast<std::uint8_t>(shade + 40);
        tw().Step();
    }
    // This picture has to be taken before the device is replaced below, as it is the only record
    // of what the rectangles produced.
    const RenderImage incremental = Frame();

    // A fresh device has never seen the texture and uploads it whole.
    std::string error;
    renderSystem().SetDevice(CreateHeadlessGles3Device(&error));
    ASSERT_TRUE(renderSystem().HasDevice()) << error;
    tw().Step();
    EXPECT_EQ(renderSystem().LastFrameStats().textureUploadBytes, 37 * 23 * 4);
    RenderImage whole;
    ASSERT_TRUE(renderSystem().Device()->ReadPixels(whole));
    // The comparison is exact, byte for byte: both pictures show the same scene, so a misplaced or
    // skewed rectangle shows up as a difference.
    EXPECT_EQ(incremental.rgba, whole.rgba);
}

TEST_F(Uploads, ACaptureShowsWhatWasAppliedSinceTheLastFrame) {
    Camera* camera = MakeCamera({0.0f, 0.0f, -1.0f}, Vector3(0.0f));
    auto texture = std::make_shared<Texture2D>(4, 4, Color::White());
    auto material = MakeMaterial("Unlit", Color::White());
    material->SetTexture("_MainTex", texture);
    MakeRenderer("Quad", primitives::Quad(Vector2(2.0f, 2.0f)), material);
    // This frame gets the white texture onto the device, so the blue seen later must come from an
    // update and not from a first upload.
    EXPECT_EQ(PixelAt(Frame(), *camera, Vector3(0.0f)), (Color32{255, 255, 255, 255}));
    texture->Fill(Color(0.0f, 0.0f, 1.0f));
    texture->Apply();
    RenderImage captured;
    // No frame is stepped between Apply and Capture, so the capture has to send the pending change
    // itself. The step afterwards then finds nothing left to send.
    ASSERT_TRUE(renderSystem().Capture(captured));
    EXPECT_EQ(PixelAt(captured, *camera, Vector3(0.0f)), (Color32{0, 0, 255, 255}));
    tw().Step();
    EXPECT_EQ(device().LastFrameStats().textureUploadBytes, 0) << "the capture already sent it";
}

TEST_F(Uploads, MeshesUploadOncePerVersion) {
    MakeCamera({0.0f, 0.0f, -4.0f}, Vector3(0.0f));
    auto mesh = primitives::Box();
    // Two materials, so that the two renderers are never merged into one batch.
    MakeRenderer("A", mesh, MakeMaterial("Lit", Color(0.5f, 0.5f, 0.5f)), {-1.0f, 0.0f, 0.0f});
    MakeRenderer("B", mesh, MakeMaterial("Lit", Color(0.6f, 0.5f, 0.5f)), {1.0f, 0.0f, 0.0f});
    tw().Step();
    const std::int64_t first = device().LastFrameStats().meshUploadBytes;
    // A vertex counts for 48 bytes and an index for 4. Were the mesh sent once for each renderer,
    // the total would be twice this.
    const std::int64_t expected = static_cast<std::int64_t>(mesh->positions.size()) * 48 +
                                  static_cast<std::int64_t>(mesh->indices.size()) * 4;
    EXPECT_EQ(first, expected) << "one shared mesh, uploaded once";
    tw().Step();
    EXPECT_EQ(device().LastFrameStats().meshUploadBytes, 0);
    // Nothing in the mesh data differs, yet the full size is expected again: the upload follows
    // the change mark and not a comparison of contents.
    mesh->MarkChanged();
    tw().Step();
    EXPECT_EQ(device().LastFrameStats().meshUploadBytes, expected);
}

TEST_F(Uploads, DrawCallsCountVisibleRenderersAndTheirTriangles) {
    Camera* camera = MakeCamera({0.0f, 0.0f, -6.0f}, Vector3(0.0f));
    // A material each: renderers sharing one are merged into a batch, culled as a whole.
    const auto material = [] { return MakeMaterial("Lit", Color(0.5f, 0.5f, 0.5f)); };
    for (int i = 0; i < 3; ++i)
        MakeRenderer("Box", primitives::Box(), material(), {static_cast<float>(i) - 1.0f, 0, 0});
    // The camera stands at z = -6 and looks towards the origin, so z = -12 is behind it and this
    // box must be culled.
    MakeRenderer("Behind", primitives::Box(), material(), {0.0f, 0.0f, -12.0f});
    MeshRenderer* hidden = MakeRenderer("Hidden", primitives::Box(), material(), {0.0f, 1.5f, 0.0f});
    hidden->SetEnabled(false);
    tw().Step();
    EXPECT_EQ(device().LastFrameStats().drawCalls, 1 + 3) << "sky and the three boxes in view";
    // The sky counts as one triangle and each box as 12, two for each of its six faces, giving 37.
    EXPECT_EQ(device().LastFrameStats().triangles, 1 + 3 * 12);
    tw().Step();
    EXPECT_EQ(device().LastFrameStats().meshUploadBytes, 0);
    EXPECT_EQ(device().LastFrameStats().textureUploadBytes, 0);
    (void)camera;
}

}  // namespace
}  // namespace gles_test
