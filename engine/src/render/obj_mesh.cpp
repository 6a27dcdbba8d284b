// The OBJ reader: one pass over the lines, corners deduplicated through a map.
#include "engine/render/obj_mesh.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/file.h"

namespace engine {
namespace {

// Thrown by the helpers and the parse loop, and caught inside ParseObj, which adds the line number
// that the helpers do not know.
struct ObjError {
    std::string message;
};

std::vector<std::string> Tokens(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // Trailing blanks leave j equal to i, so no empty token is produced.
        if (j > i) out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

float Number(const std::string& token) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    // The end checks reject an empty token and trailing text such as "1.5x"; isfinite rejects
    // "inf" and "nan", which strtod accepts.
    if (end == token.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        throw ObjError{"expected a number, got \"" + token + "\""};
    // Checked as the float it becomes: 1e39 is a finite double but an infinite float.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        throw ObjError{"the number " + token + " is beyond the range of a float"};
    return static_cast<float>(v);
}

/// A 1-based (or negative, relative) index of `count` elements of `what`, as 0-based.
int Index(const std::string& token, std::size_t count, const char* what) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(token.c_str(), &end, 10);
    if (token.empty() || end == token.c_str() || *end != '\0' || errno == ERANGE || v == 0)
        throw ObjError{std::string("expected a ") + what + " index, got \"" + token + "\""};
    const long long n = static_cast<long long>(count);
    // With 5 elements, "5" and "-1" both give 4 and "-5" gives 0, while "6" gives 5 and "-6" gives
    // -1, which the range check rejects. The count covers only what has been read so far, so a
    // face cannot refer to elements on later lines.
    const long long index = v > 0 ? v - 1 : n + v;
    if (index < 0 || index >= n)
        throw ObjError{std::string(what) + " index " + token + " is out of range (" + std::to_string(n) +
                       " " + what + (n == 1 ? "" : "s") + " so far)"};
    return static_cast<int>(index);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // Only the last extension goes, so "a.b.obj" becomes "a.b"; a name whose only dot comes first,
    // such as ".obj", is kept whole.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

}  // namespace

// Each distinct position/uv/normal triple becomes one mesh vertex, numbered in order of first use.
// Lines with other keywords are skipped. On failure the result is null and the reason goes to
// error, which may itself be null.
std::shared_ptr<Mesh> ParseObj(std::string_view text, std::string name, std::string* error) {
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    using Corner = std::tuple<int, int, int>;  // position, uv, normal (0-based; -1 when absent)
    std::map<Corner, std::uint32_t> vertexOf;
    std::vector<Corner> vertices;
    std::vector<std::uint32_t> indices;
    bool anyUv = false, allNormals = true;

    std::size_t lineNumber = 0, start = 0;
    try {
        // start may equal the size, which is still valid for substr, and reads as one last empty
        // line after a final newline. Because start moves to end + 1, the line that reaches the
        // end of the text also ends the loop.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            ++lineNumber;
            std::string_view line = text.substr(start, end - start);
            start = end + 1;
            if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
                line = line.substr(0, hash);
            const std::vector<std::string> t = Tokens(line);
            if (t.empty()) continue;
            const std::string& kind = t[0];
            if (kind == "v") {
                if (t.size() < 4) throw ObjError{"a position needs x y z"};
                // Negating z mirrors the model into the left-handed world; normals get the same
                // flip below so that they still match the surface.
                positions.emplace_back(Number(t[1]), Number(t[2]), -Number(t[3]));
            } else if (kind == "vt") {
                if (t.size() < 2) throw ObjError{"a texture coordinate needs u [v]"};
                uvs.emplace_back(Number(t[1]), t.size() > 2 ? Number(t[2]) : 0.0f);
            } else if (kind == "vn") {
                if (t.size() < 4) throw ObjError{"a normal needs x y z"};
                normals.emplace_back(Number(t[1]), Number(t[2]), -Number(t[3]));
            } else if (kind == "f") {
                if (t.size() < 4) throw ObjError{"a face needs at least 3 corners"};
                std::vector<std::uint32_t> face;
                for (std::size_t i = 1; i < t.size(); ++i) {
                    const std::string& c = t[i];
                    // A corner is "p", "p/t", "p//n" or "p/t/n". For "3//7", s1 is 1 and s2 is 2,
                    // so pt is empty and becomes -1, while pn is "7".
                    const std::size_t s1 = c.find('/');
                    const std::size_t s2 = s1 == std::string::npos ? std::string::npos : c.find('/', s1 + 1);
                    const std::string pv = c.substr(0, s1);
                    const std::string pt =
                        s1 == std::string::npos
                            ? ""
                            : c.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1);
                    const std::string pn = s2 == std::string::npos ? "" : c.substr(s2 + 1);
                    const Corner corner{Index(pv, positions.size(), "position"),
                                        pt.empty() ? -1 : Index(pt, uvs.size(), "texture coordinate"),
                                        pn.empty() ? -1 : Index(pn, normals.size(), "normal")};
                    anyUv = anyUv || std::get<1>(corner) >= 0;
                    allNormals = allNormals && std::get<2>(corner) >= 0;
                    // The candidate index is the current vertex count, and the corner is appended
                    // only when the map took it, so a mapped value is always the corner's place in
                    // vertices.
                    auto [it, added] =
                        vertexOf.try_emplace(corner, static_cast<std::uint32_t>(vertices.size()));
                    if (added) vertices.push_back(corner);
                    face.push_back(it->second);
                }
                // Reversed corner order: with z negated, this keeps the front faces in front.
                for (std::size_t i = 1; i + 1 < face.size(); ++i) {
                    // The polygon is split as a fan around its first corner: corners 0 1 2 3 give
                    // the triangles 0 2 1 and 0 3 2.
                    indices.push_back(face[0]);
                    indices.push_back(face[i + 1]);
                    indices.push_back(face[i]);
                }
            }
        }
        if (indices.empty()) {
            // A zero line number makes the handler below leave out the "line N" prefix, since this
            // error concerns the whole text.
            lineNumber = 0;
            throw ObjError{"no faces"};
        }
    } catch (const ObjError& e) {
        if (error)
            *error = lineNumber > 0 ? "line " + std::to_string(lineNumber) + ": " + e.message : e.message;
        return nullptr;
    }

    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->positions.reserve(vertices.size());
    for (const Corner& c : vertices) {
        mesh->positions.push_back(positions[static_cast<std::size_t>(std::get<0>(c))]);
        // The uv array is either empty or as long as positions, so once any corner has a uv, those
        // without one get (0, 0).
        if (anyUv) {
            const int uv = std::get<1>(c);
            mesh->uvs.push_back(uv >= 0 ? uvs[static_cast<std::size_t>(uv)] : Vector2(0.0f));
        }
        // All or nothing: a single corner without a normal discards the normals from the text, and
        // RecalculateNormals computes the whole set instead.
        if (allNormals)
            mesh->normals.push_back(math::Normalized(normals[static_cast<std::size_t>(std::get<2>(c))]));
    }
    mesh->indices = std::move(indices);
    if (!allNormals) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    // Numbers in range can still overflow on the way (a normal of 3e38 3e38 3e38 has an infinite
    // length), so the finished mesh is checked as any other mesh is before it is used.
    if (std::string why = mesh->Validate(); !why.empty()) {
        if (error) *error = why;
        return nullptr;
    }
    return mesh;
}

std::shared_ptr<Mesh> LoadObj(const std::string& path, std::string* error) {
    std::string text, why;
    // Any result other than Read counts as failure and passes on the reader's own message.
    if (ReadFile(path, text, why) != ReadFileResult::Read) {
        if (error) *error = why;
        return nullptr;
    }
    return ParseObj(text, BaseName(path), error);
}

}  // namespace engine
