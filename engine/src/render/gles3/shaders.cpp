/*
 * Holds the GLSL for five vertex and fragment pairs: surfaces, shadow depth, sky, soft discs and
 * interface. The surface and depth vertex sources are joined at start-up from a head, the shared
 * matrix functions and a main(), so both place a vertex by the same matrix code; the other sources
 * are plain literals. Attribute locations and the bone limit are written out again in the text and
 * must agree with the constants in shaders.h, because nothing ties them together.
 */
#include "render/gles3/shaders.h"

#include <string>

namespace engine::gles3::shaders {

// Skinning and batch-member matrices, the same in the colour and the depth vertex stages.
const char* const kSkinAndMemberGlsl = R"(#define kMaxBones 64
layout(location = 8) in vec4 aBoneIndices;
layout(location = 9) in vec4 aBoneWeights;
uniform vec4 uBones[kMaxBones * 3];  // skin matrices' top three rows: bind space -> world
uniform float uSkinned;
// The vertex's skin matrix: its bones' matrices blended by weight (rows, as uploaded).
mat4 SkinMatrix() {
    vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0);
    for (int k = 0; k < 4; ++k) {
        float w = aBoneWeights[k];
        int b = int(aBoneIndices[k] + 0.5) * 3;
        r0 += uBones[b] * w;
        r1 += uBones[b + 1] * w;
        r2 += uBones[b + 2] * w;
    }
    return transpose(mat4(r0, r1, r2, vec4(0.0, 0.0, 0.0, 1.0)));
}
layout(location = 7) in float aSlot;
uniform highp sampler2D uMembers;  // batches: each slot's model matrix, three texels of rows
uniform float uBatched;
// A batched vertex's model matrix: its slot's rows, 64 slots to a texture row.
mat4 MemberMatrix() {
    int slot = int(aSlot + 0.5);
    ivec2 at = ivec2((slot % 64) * 3, slot / 64);
    return transpose(mat4(texelFetch(uMembers, at, 0), texelFetch(uMembers, at + ivec2(1, 0), 0),
                          texelFetch(uMembers, at + ivec2(2, 0), 0), vec4(0.0, 0.0, 0.0, 1.0)));
}
)";

// --- surface: Lit, DirtMask, Unlit, Transparent ---
const char* const kSurfaceVertexHead = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aInstanceRow0;
layout(location = 5) in vec4 aInstanceRow1;
layout(location = 6) in vec4 aInstanceRow2;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform float uInstanced;
)";

// The head goes first because #version must open a shader. Skinned wins over batched, and batched
// over instanced. Matrices arrive as rows while mat4() takes columns, hence the transposes. Slot
// 70 reads texels 18, 19 and 20 of row 1, from (70 % 64) * 3 and 70 / 64. Bone weights are not
// rescaled, so they must add up to 1 or the vertex shifts towards the origin. Under a scale of (2,
// 1, 1) the cofactor matrix turns normal (1, 1, 0) into (1, 2, 0), which the fragment stage
// normalises.
const std::string kSurfaceVertexText =
    std::string(kSurfaceVertexHead) + kSkinAndMemberGlsl + R"(out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    mat4 model = uModel;
    mat3 normalMatrix = uNormalMatrix;
    if (uSkinned > 0.5 || uInstanced > 0.5 || uBatched > 0.5) {
        // Each instance brings its model matrix's top three rows; the normals take its cofactor
        // matrix (the
        // inverse transpose times the determinant: the same directions, and defined for a
        // member scaled to nothing), turned round when the matrix mirrors.
        // A skinned vertex takes its blended skin matrix the same way, a batched one its slot's.
        if (uSkinned > 0.5)
            model = SkinMatrix();
        else if (uBatched > 0.5)
            model = MemberMatrix();
        else
            model = transpose(mat4(aInstanceRow0, aInstanceRow1, aInstanceRow2, vec4(0.0, 0.0, 0.0, 1.0)));
        vec3 x = model[0].xyz;
        vec3 y = model[1].xyz;
        vec3 z = model[2].xyz;
        normalMatrix = mat3(cross(y, z), cross(z, x), cross(x, y));
        if (dot(x, cross(y, z)) < 0.0) normalMatrix = -normalMatrix;
    }
    vec4 world = model * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = normalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";
// Points into the string above, which must stay defined before it in this file. Both are filled in
// during start-up, so initialisers of globals in other source files cannot rely on the pointer.
const char* const kSurfaceVertex = kSurfaceVertexText.c_str();

// Dirt is the mask's green times opacity times the dirt colour's alpha: 0.5 * 1 * 0.8 gives 0.4,
// which blends over the base or, as an overlay, becomes the output alpha. Points outside the
// shadow map count as lit. In Contact(), a sphere of radius 1 at distance 2 straight along the
// normal hides 0.25 * 0.9 = 0.225; the cap leaves at least a quarter of the light per sphere.
// Shininess runs from 64 at smoothness 0.5 to 1024 at 1. uLightDirection points towards the light
// and must have unit length.
const char* const kSurfaceFragment = R"(#version 300 es
precision highp float;
#define kMaxOccluders 16
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform sampler2D uMask;
uniform sampler2D uDirtTex;
uniform sampler2D uUnderMask;  // a second dirt layer beneath the first, shown where the first is dirty
uniform sampler2D uUnderTex;
uniform vec4 uColor;
uniform vec4 uDirtColor;
uniform float uMaskOpacity;
uniform float uSmoothness;
uniform float uSpecular;  // highlight strength
uniform float uLit;
uniform float uDirt;
uniform float uOverlay;
uniform float uUnder;  // opacity of the under layer; 0: none
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;    // world -> shadow map (xy in 0..1, depth in 0..1)
uniform float uShadowStrength; // 0: no shadow map this frame
uniform vec2 uShadowFilter;    // x: tap spacing in map units, y: normal offset in world units
uniform vec4 uOccluders[kMaxOccluders];  // contact shadows: centre and radius of soft spheres
uniform int uOccluderCount;
out vec4 fragColor;

// Share of the key light that reaches `p`: 16 filtered taps of the shadow map (each tap is
// itself a 2x2 comparison), so edges are soft.
float KeyLight(vec3 p, vec3 n) {
    if (uShadowStrength <= 0.0) return 1.0;
    vec4 s = uShadowMatrix * vec4(p + n * uShadowFilter.y, 1.0);
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0) return 1.0;
    float depth = clamp(s.z, 0.0, 1.0);
    float lit = 0.0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            vec2 o = (vec2(float(x), float(y)) - 1.5) * uShadowFilter.x;
            lit += texture(uShadowMap, vec3(s.xy + o, depth));
        }
    }
    return mix(1.0, lit / 16.0, uShadowStrength);
}

// Light the nearby occluders keep from `p`: the part of the sky each sphere hides, squared off so
// it fades to nothing a little away from the sphere.
float Contact(vec3 p, vec3 n) {
    float open = 1.0;
    for (int i = 0; i < kMaxOccluders; ++i) {
        if (i >= uOccluderCount) break;
        vec3 d = uOccluders[i].xyz - p;
        float r = uOccluders[i].w;
        float dist2 = max(dot(d, d), 1e-8);
        float facing = clamp(dot(n, d) * inversesqrt(dist2), 0.0, 1.0);
        float hidden = facing * r * r / dist2;
        open *= 1.0 - clamp(hidden * 0.9, 0.0, 0.75);
    }
    return open;
}

void main() {
    vec4 base = uColor * texture(uMainTex, vUv) * vColor;
    vec3 albedo = base.rgb;
    float alpha = base.a;
    float dirt = 0.0;
    if (uDirt > 0.5) {
        vec4 dirtColor = uDirtColor * texture(uDirtTex, vUv);
        if (uUnder > 0.0) {
            float under = clamp(texture(uUnderMask, vUv).g * uUnder, 0.0, 1.0);
            dirtColor = mix(dirtColor, texture(uUnderTex, vUv), under);
        }
        dirt = clamp(texture(uMask, vUv).g * uMaskOpacity, 0.0, 1.0) * dirtColor.a;
        if (uOverlay > 0.5) {
            albedo = dirtColor.rgb;
            alpha = dirt;
        } else {
            albedo = mix(base.rgb, dirtColor.rgb, dirt);
        }
    }
    vec3 color = albedo;
    if (uLit > 0.5) {
        vec3 n = vNormal;
        float len = length(n);
        n = len > 1e-6 ? n / len : vec3(0.0, 1.0, 0.0);
        if (!gl_FrontFacing) n = -n;
        float diffuse = max(dot(n, uLightDirection), 0.0);
        float contact = Contact(vWorldPosition, n);
        float key = diffuse > 0.0 ? KeyLight(vWorldPosition, n) : 1.0;
        diffuse *= key * mix(1.0, contact, 0.5);
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) * contact;
        color = albedo * (ambient + uLightColor * diffuse);
        // Dirt is matte: only the clean surface takes the highlight.
        float smoothness = clamp(uSmoothness, 0.0, 1.0) * (1.0 - dirt);
        if (smoothness > 0.0 && diffuse > 0.0) {
            vec3 v = normalize(uCameraPosition - vWorldPosition);
            vec3 h = normalize(uLightDirection + v);
            float shininess = exp2(2.0 + 8.0 * smoothness);
            color += uLightColor * (pow(max(dot(n, h), 0.0), shininess) * uSpecular * (1.0 - dirt) * key);
        }
    }
    fragColor = vec4(color, alpha);
}
)";

// --- shadow map: depth only, from the key light ---
const char* const kDepthVertexHead = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aInstanceRow0;
layout(location = 5) in vec4 aInstanceRow1;
layout(location = 6) in vec4 aInstanceRow2;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform float uInstanced;
)";

// Picks the model matrix in the same order as the surface stage: skinned, batched, instanced, then
// uModel. The two must change together, or a shadow would part from the object that casts it.
// Normals, uvs and colours are not declared, as depth needs the position alone.
const std::string kDepthVertexText = std::string(kDepthVertexHead) + kSkinAndMemberGlsl + R"(void main() {
    mat4 model = uModel;
    if (uSkinned > 0.5)
        model = SkinMatrix();
    else if (uBatched > 0.5)
        model = MemberMatrix();
    else if (uInstanced > 0.5)
        model = transpose(mat4(aInstanceRow0, aInstanceRow1, aInstanceRow2, vec4(0.0, 0.0, 0.0, 1.0)));
    gl_Position = uViewProjection * (model * vec4(aPosition, 1.0));
}
)";
// Like kSurfaceVertex, valid once the string before it has been built.
const char* const kDepthVertex = kDepthVertexText.c_str();

// The depth written is the one interpolated from gl_Position; the colour is a constant because a
// GLES program needs a fragment stage. No texture is read and nothing is discarded, so see-through
// texels cast the same shadow as solid ones.
const char* const kDepthFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// --- sky: one triangle over the whole screen ---
const char* const kSkyVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The vertex stage spans (-1, -1), (3, -1) and (-1, 3), so vUv runs 0 to 1 across the visible
// part. Its depth is exactly 1, the far plane, so against a depth buffer cleared to 1 a strict
// less-than test would reject it. For a texture 4 texels high the clamp keeps v within 0.125 and
// 0.875. uTop tints the texture in one mode and is the upper gradient colour in the other.
const char* const kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uTexture;
uniform float uUseTexture;
uniform vec4 uTop;
uniform vec4 uBottom;
out vec4 fragColor;
void main() {
    vec4 c;
    if (uUseTexture > 0.5) {
        // Clamped to the outer texel centres: the repeat addressing of textures must not wrap the
        // top of the sky into its bottom.
        vec2 half_texel = 0.5 / vec2(textureSize(uTexture, 0));
        c = texture(uTexture, clamp(vUv, half_texel, 1.0 - half_texel)) * uTop;
    } else {
        c = mix(uBottom, uTop, clamp(vUv.y, 0.0, 1.0));
    }
    fragColor = vec4(c.rgb, 1.0);
}
)";

// --- blob shadows and particles: soft discs on world-space quads ---
const char* const kBlobVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aCorner;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec2 vCorner;
void main() {
    vColor = aColor;
    vCorner = aCorner;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// vCorner measures from the disc's centre, with the rim at length 1; beyond it alpha is 0, so the
// quad's corners vanish. With uHardness 0.5, a point at 0.75 is halfway through the fade and keeps
// half its alpha. uHardness must stay below 1, since smoothstep is undefined when its edges meet.
// Colour is not multiplied by alpha.
const char* const kBlobFragment = R"(#version 300 es
precision highp float;
in vec4 vColor;
in vec2 vCorner;
uniform float uHardness;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = 1.0 - smoothstep(uHardness, 1.0, r);
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// --- interface: images (rounded corners) and distance-field text with an outline ---
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aOutline;
layout(location = 5) in vec2 aLocal;
layout(location = 6) in vec4 aShape;
layout(location = 7) in vec2 aText;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out vec2 vLocal;
out vec4 vShape;
out vec2 vText;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vLocal = aLocal;
    vShape = aShape;
    vText = aText;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// For images, d is the signed distance to the rounded edge in pixels, negative inside: with half
// size 50 by 20 and radius 10, local point (50, 0) gives d = 0 and half coverage, while (48, 18)
// gives about 1.3 and vanishes. For text, a stored 128/255 marks the glyph edge and d is positive
// inside; with an outline of 2 pixels, d = -1 gives no fill and a full outline. The fill is laid
// over the outline, then divided by the joint alpha, so the output suits blending with
// unmultiplied colour; the test on a avoids dividing by zero.
const char* const kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in vec2 vLocal;
in vec4 vShape;   // half width, half height, corner radius (pixels), mode (0 image, 1 text)
in vec2 vText;    // screen pixels per atlas pixel, outline width in pixels
uniform sampler2D uTexture;
uniform sampler2D uAtlas;
uniform float uAtlasRange;  // atlas pixels per unit of the stored distance (0..1)
out vec4 fragColor;
void main() {
    if (vShape.w < 0.5) {
        vec4 c = vColor * texture(uTexture, vUv);
        float radius = vShape.z;
        if (radius > 0.0) {
            vec2 q = abs(vLocal) - (vShape.xy - vec2(radius));
            float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
            c.a *= clamp(0.5 - d, 0.0, 1.0);
        }
        fragColor = c;
    } else {
        float d = (texture(uAtlas, vUv).r - 128.0 / 255.0) * uAtlasRange * vText.x;
        float fill = clamp(d + 0.5, 0.0, 1.0) * vColor.a;
        float line = vText.y > 0.0 ? clamp(d + vText.y + 0.5, 0.0, 1.0) * vOutline.a : 0.0;
        float a = fill + line * (1.0 - fill);
        vec3 rgb = a > 0.0 ? (vColor.rgb * fill + vOutline.rgb * line * (1.0 - fill)) / a : vColor.rgb;
        fragColor = vec4(rgb, a);
    }
}
)";

}  // namespace engine::gles3::shaders
