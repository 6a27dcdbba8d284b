// ReadContext (pointers, errors, asset look-ups), the field-description compiler, and the
// non-template parts of the value codecs.
#include "engine/assets/read_context.h"

#include <cassert>
#include <cstdio>

#include "assets/type_name.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/fields.h"

namespace engine {

// --- BuildContext ---

GameObject* BuildContext::Object(int node) const {
    // Any index outside the table, -1 included, gives null, so a setter can pass on a stored node
    // index without checking it first.
    if (node < 0 || static_cast<std::size_t>(node) >= objects.size()) return nullptr;
    return objects[static_cast<std::size_t>(node)];
}

// Index 0 is the node's Transform, because InstantiateAll pushes it before the listed components.
// The index -1 that marks a reference to the object itself gives null here.
Component* BuildContext::ComponentAt(int node, int index) const {
    if (node < 0 || static_cast<std::size_t>(node) >= components.size()) return nullptr;
    const auto& list = components[static_cast<std::size_t>(node)];
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)];
}

// --- ReadContext ---

ReadContext::ReadContext(AssetDatabase* database, std::string file, std::vector<std::string> pointer)
    : database_(database), file_(std::move(file)), pointer_(std::move(pointer)) {}

// Builds a JSON Pointer from the tokens. A '~' or '/' inside a key has to be escaped, or the
// pointer would seem to have more levels than it does: the tokens "roots", "0", "a/b" become
// "/roots/0/a~1b". With no tokens the result is empty, which stands for the whole document.
std::string ReadContext::Pointer() const {
    std::string out;
    for (const std::string& token : pointer_) {
        out += '/';
        for (char c : token) {
            if (c == '~')
                out += "~0";
            else if (c == '/')
                out += "~1";
            else
                out += c;
        }
    }
    return out;
}

// Leaves by throwing, and callers count on that: they go on to use a value straight after the
// check that would have failed, and some end without a return statement.
void ReadContext::Fail(const std::string& message) const {
    throw ContentError(file_, Pointer(), message);
}

namespace {
// Text over 40 characters is cut to 37 plus three dots, so the shown part is 40 long at most.
std::string Quote(const std::string& s) {
    std::string shown = s.size() > 40 ? s.substr(0, 37) + "..." : s;
    return "\"" + shown + "\"";
}

std::string DescribeValue(const Json& j) {
    switch (j.GetKind()) {
        case Json::Kind::Null:
            return "null";
        case Json::Kind::Bool:
            return j.AsBool() ? "true" : "false";
        case Json::Kind::Integer:
        case Json::Kind::Float:
            return "a number (" + j.Dump() + ")";
        case Json::Kind::String:
            return "a string (" + Quote(j.AsString()) + ")";
        case Json::Kind::Array:
            return "an array of " + std::to_string(j.Size());
        case Json::Kind::Object:
            return "an object";
    }
    return "a value";
}

// Keys that start with "//" are notes in the content. CheckKeys and TypeDescription::Compile both
// skip them.
bool IsComment(std::string_view key) {
    return key.size() >= 2 && key[0] == '/' && key[1] == '/';
}
}  // namespace

void ReadContext::FailExpected(std::string_view what, const Json& got) const {
    Fail("expected " + std::string(what) + ", got " + DescribeValue(got));
}

// Rejects the first key that is neither allowed nor a comment. It looks only at the names; whether
// a needed key is present or has the right type is left to the caller.
void ReadContext::CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed) const {
    if (!object.IsObject()) FailExpected("an object", object);
    for (const std::string& key : object.Keys()) {
        if (IsComment(key)) continue;
        bool ok = false;
        for (std::string_view a : allowed) ok = ok || a == key;
        if (!ok) {
            std::string list;
            for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
            // The method is const, so the key is added to a copy of the context. The error then
            // points at the unknown key itself and not at the object that holds it.
            ReadContext inner = *this;
            inner.pointer_.push_back(key);
            inner.Fail("unknown key \"" + key + "\" (expected one of: " + list + ")");
        }
    }
}

AnyAsset ReadContext::LoadAsset(const std::string& id) {
    if (!database_) Fail("asset references cannot be read here (no asset database)");
    return database_->LoadForReference(id, *this);
}

AnyAsset ReadContext::LoadInline(const Json& object) {
    if (!database_) Fail("inline assets cannot be read here (no asset database)");
    return database_->LoadInline(object, *this);
}

// Without a database there are no registered names to look up, so messages fall back to the C++
// name.
std::string ReadContext::TypeName(const std::type_info& type) const {
    return database_ ? database_->TypeName(type) : detail::CppTypeName(type);
}

// --- TypeDescription ---

const FieldInfo* TypeDescription::Find(std::string_view name) const {
    for (const FieldInfo& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

// Keeps names unique within the list, which Find relies on when it returns the first match. A
// replaced field keeps its old place in the order.
void TypeDescription::Add(FieldInfo field) {
    for (FieldInfo& f : fields_) {
        if (f.name == field.name) {
            assert(false && "a field name is described twice");
            f = std::move(field);  // release: the later description wins
            return;
        }
    }
    fields_.push_back(std::move(field));
}

// Turns the object into one setter for each key that is neither a comment nor reserved, in
// document order. Nothing is written to a component yet: the setters are stored and run again for
// every copy that InstantiateAll makes. Fields absent from the object get no setter and keep the
// value from construction.
std::vector<ErasedSetter> TypeDescription::Compile(const Json& object, ReadContext& ctx,
                                                   std::initializer_list<std::string_view> reserved,
                                                   const std::string& typeName) const {
    if (!object.IsObject()) ctx.FailExpected("an object with the fields of " + typeName, object);
    std::vector<ErasedSetter> out;
    out.reserve(object.Size());
    for (std::size_t i = 0; i < object.Size(); ++i) {
        const std::string& key = object.Keys()[i];
        if (IsComment(key)) continue;
        bool skip = false;
        // Reserved keys belong to the caller, which reads them itself; they are passed over even
        // if a field has the same name.
        for (std::string_view r : reserved) skip = skip || r == key;
        if (skip) continue;
        // Opened before the look-up, so that an unknown field and a bad value inside a known one
        // are both reported at this key.
        ReadContext::Scope scope(ctx, key);
        const FieldInfo* field = Find(key);
        if (!field) {
            std::string known;
            for (const FieldInfo& f : fields_) known += (known.empty() ? "" : ", ") + f.name;
            ctx.Fail("unknown field \"" + key + "\" of " + typeName +
                     (known.empty() ? std::string(" (it has no fields)") : " (its fields: " + known + ")"));
        }
        out.push_back(field->compile(object[i], ctx));
    }
    return out;
}

// --- value codecs ---

namespace detail {

// The caller must provide room for n floats. A bad element throws after the earlier ones have been
// written, so out may be partly filled on failure.
void ReadFloats(const Json& j, float* out, std::size_t n, const char* what, ReadContext& ctx) {
    if (!j.IsArray() || j.Size() != n) ctx.FailExpected(what, j);
    for (std::size_t i = 0; i < n; ++i) {
        ReadContext::Scope scope(ctx, i);
        if (!j[i].IsNumber()) ctx.FailExpected("a number", j[i]);
        out[i] = static_cast<float>(j[i].AsNumber());
    }
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Color ReadColor(const Json& j, ReadContext& ctx) {
    static const char* kWhat = "a colour [r, g, b], [r, g, b, a] or \"#rrggbb[aa]\"";
    if (j.IsString()) {
        const std::string& s = j.AsString();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') ctx.FailExpected(kWhat, j);
        // Alpha starts at 255, so the six-digit form is opaque.
        std::uint8_t bytes[4] = {0, 0, 0, 255};
        // Here k is the offset of a digit pair after the '#', and k / 2 is its channel. For
        // "#ff8000" k runs 0, 2, 4 and gives 255, 128, 0; the nine-character form adds k = 6 for
        // alpha.
        for (std::size_t k = 0; k + 1 < s.size(); k += 2) {
            const int hi = HexDigit(s[k + 1]);
            const int lo = k + 2 < s.size() ? HexDigit(s[k + 2]) : -1;
            if (hi < 0 || lo < 0) ctx.FailExpected(kWhat, j);
            bytes[k / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    if (!j.IsArray() || (j.Size() != 3 && j.Size() != 4)) ctx.FailExpected(kWhat, j);
    // A three-element array overwrites only the first three values and keeps alpha 1.
    float c[4] = {0, 0, 0, 1};
    ReadFloats(j, c, j.Size(), kWhat, ctx);
    return Color(c[0], c[1], c[2], c[3]);
}

// An integer is returned as it is, without a look at the names, so a value with no name is
// accepted too. Strings must match a name exactly, including case.
long long ReadEnum(const Json& j, const EnumName* names, std::size_t count, ReadContext& ctx) {
    if (j.IsInteger()) return j.AsInteger();
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += (i ? ", " : "") + std::string(names[i].name);
    if (j.IsString() && count > 0) {
        for (std::size_t i = 0; i < count; ++i)
            if (j.AsString() == names[i].name) return names[i].value;
    }
    if (count == 0) ctx.FailExpected("an integer", j);
    ctx.FailExpected("one of " + list + " (or an integer)", j);
}

}  // namespace detail
}  // namespace engine
