// engine/assets/fields.h — field descriptions and the codecs that read fields from JSON.
//
// A class that content can fill (a component, a data asset, a plain struct nested in either)
// declares its fields once:
//
//     static void Describe(engine::TypeInfo<Spatula>& t) {
//         t.Base<DraggedObject>();              // the base's fields first
//         t.Field("speed", &Spatula::speed);
//         t.Field("_settings", &Spatula::_settings);
//     }
//
// A field omitted in the JSON keeps its value after default construction. How a value is
// written in JSON follows from the field's C++ type through Codec<T>:
//   bool                   true / false
//   integers               a number with no fraction, within the type's range
//   float, double          a number
//   std::string            a string
//   Vector2/3/4            [x, y], [x, y, z], [x, y, z, w]
//   Quaternion             euler angles in degrees [x, y, z] (applied Z, then X, then Y)
//   Color                  [r, g, b] or [r, g, b, a] (0..1), or "#rrggbb" / "#rrggbbaa"
//   enums                  an integer, or a name when the enum has a name table (EnumNames)
//   Ref<GameObject>, Ref<Transform>, Ref<T> for components
//                          a path inside the same template or scene, "Tools/Spatula", or
//                          {"$ref": "Tools/Spatula", "component": "BoxCollider"}; null = empty
//   std::shared_ptr<T>     an asset: its id "data/spatula", {"$asset": "data/spatula"}, an
//                          inline asset object {"type": "ToolSounds", ...}, or null
//   std::vector<T>         an array of any of these
//   structs with Describe  an object of their fields
// Other modules add codecs for their own value types by specialising Codec<T> with either
//   static void Read(const Json&, T& out, ReadContext&)          (a plain value), or
//   static Setter<T> Compile(const Json&, ReadContext&)          (needs the tree, like Ref).
//
// Enum names: give the enum a table found by argument-dependent lookup, for instance a hidden
// friend in the enclosing class:
//     friend std::span<const engine::EnumName> EnumNames(State) {
//         static constexpr engine::EnumName names[] = {{"None", 0}, {"Start", 1}};
//         return names;
//     }
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/assets/component_type.h"
#include "engine/assets/json.h"
#include "engine/assets/read_context.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

/// One entry of an enum's name table.
struct EnumName {
    const char* name;
    long long value;
};

class TypeDescription;
template <class T>
class TypeInfo;
/// The field descriptions of T (built once, on first use, from T::Describe).
template <class T>
const TypeDescription& DescriptionOf();

/// How a field of type T is read; see the overview above. The primary template has no codec.
template <class T>
struct Codec {
    static_assert(sizeof(T) == 0,
                  "no codec for this field type: use a supported type, give the struct a static "
                  "Describe(engine::TypeInfo<T>&), or specialise engine::Codec<T>");
};

/// A codec that reads a plain value (no references into the tree).
template <class T>
concept ValueCodec = requires(const Json& j, T& out, ReadContext& ctx) {
    Codec<T>::Read(j, out, ctx);
};
/// A class with its own field descriptions.
template <class T>
concept Described = requires(TypeInfo<T>& t) {
    T::Describe(t);
};
/// An enum with a name table.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    EnumNames(e);
};

/// Compiles a JSON value into a setter of a T field.
template <class T>
Setter<T> CompileField(const Json& value, ReadContext& ctx) {
    if constexpr (ValueCodec<T>) {
        T v{};
        Codec<T>::Read(value, v, ctx);
        return [v = std::move(v)](T& out, const BuildContext&) { out = v; };
    } else {
        return Codec<T>::Compile(value, ctx);
    }
}

/// Reads a JSON value into `out` outside any tree (data assets, loaders' parameters).
template <class T>
void ReadField(const Json& value, T& out, ReadContext& ctx) {
    if constexpr (ValueCodec<T>) {
        Codec<T>::Read(value, out, ctx);
    } else {
        Codec<T>::Compile(value, ctx)(out, BuildContext{});
    }
}

// ---------------------------------------------------------------------------------------------
// Field descriptions
// ---------------------------------------------------------------------------------------------

struct FieldInfo {
    std::string name;
    /// Compiles the field's JSON value into a setter on an object of the described class.
    std::function<ErasedSetter(const Json&, ReadContext&)> compile;
};

class TypeDescription {
public:
    const std::vector<FieldInfo>& Fields() const { return fields_; }
    const FieldInfo* Find(std::string_view name) const;
    /// Compiles every member of `object` into setters, in file order. Members named in
    /// `reserved` belong to the caller and are skipped; a member that is no field is an error
    /// naming `typeName` and its fields. Keys starting with "//" are comments.
    std::vector<ErasedSetter> Compile(const Json& object, ReadContext& ctx,
                                      std::initializer_list<std::string_view> reserved,
                                      const std::string& typeName) const;

    /// Adds a field (engine internal; use TypeInfo). A repeated name is a programming error.
    void Add(FieldInfo field);

private:
    std::vector<FieldInfo> fields_;
};

/// What a class's Describe receives: declares the fields of T.
template <class T>
class TypeInfo {
public:
    explicit TypeInfo(TypeDescription& description) : description_(description) {}

    /// A data member of T (or of a base of T) named `name` in content.
    template <class F, class C>
    requires std::is_base_of_v<C, T> TypeInfo& Field(std::string name, F C::*member) {
        description_.Add(
            FieldInfo{std::move(name), [member](const Json& j, ReadContext& ctx) -> ErasedSetter {
                          Setter<F> set = CompileField<F>(j, ctx);
                          return [member, set = std::move(set)](void* object, const BuildContext& b) {
                              set(static_cast<T*>(object)->*member, b);
                          };
                      }});
        return *this;
    }

    /// A value handed to a setter method (the field's value starts default-constructed).
    template <class V, class C>
    requires std::is_base_of_v<C, T> TypeInfo& Property(std::string name, void (C::*setter)(V)) {
        using D = std::remove_cvref_t<V>;
        description_.Add(
            FieldInfo{std::move(name), [setter](const Json& j, ReadContext& ctx) -> ErasedSetter {
                          Setter<D> set = CompileField<D>(j, ctx);
                          return [setter, set = std::move(set)](void* object, const BuildContext& b) {
                              D value{};
                              set(value, b);
                              (static_cast<T*>(object)->*setter)(std::move(value));
                          };
                      }});
        return *this;
    }

    /// Includes the fields described by base class B.
    template <class B>
    TypeInfo& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>: B must be a base of T");
        for (const FieldInfo& f : DescriptionOf<B>().Fields()) {
            auto inner = f.compile;
            description_.Add(FieldInfo{f.name, [inner](const Json& j, ReadContext& ctx) -> ErasedSetter {
                                           ErasedSetter set = inner(j, ctx);
                                           return
                                               [set = std::move(set)](void* object, const BuildContext& b) {
                                                   set(static_cast<B*>(static_cast<T*>(object)), b);
                                               };
                                       }});
        }
        return *this;
    }

private:
    TypeDescription& description_;
};

namespace detail {
template <class T>
concept HasSomeDescribe = requires {
    &T::Describe;
};
}  // namespace detail

template <class T>
const TypeDescription& DescriptionOf() {
    static const TypeDescription description = [] {
        TypeDescription d;
        if constexpr (Described<T>) {
            TypeInfo<T> info(d);
            T::Describe(info);
        } else {
            static_assert(!detail::HasSomeDescribe<T>,
                          "this class inherits Describe from a base: declare its own "
                          "static void Describe(engine::TypeInfo<T>&) and call t.Base<B>() in it");
        }
        return d;
    }();
    return description;
}

/// Reads the members of `object` into the fields of `out`, outside any tree; members named in
/// `reserved` belong to the caller (a loader's "type", for instance) and are skipped.
template <class S>
requires Described<S>
void ReadFields(const Json& object, S& out, ReadContext& ctx,
                std::initializer_list<std::string_view> reserved = {}) {
    for (const ErasedSetter& set : DescriptionOf<S>().Compile(object, ctx, reserved, ctx.TypeName(typeid(S))))
        set(&out, BuildContext{});
}

// ---------------------------------------------------------------------------------------------
// Codecs of values
// ---------------------------------------------------------------------------------------------

template <>
struct Codec<bool> {
    static void Read(const Json& j, bool& out, ReadContext& ctx) {
        if (!j.IsBool()) ctx.FailExpected("true or false", j);
        out = j.AsBool();
    }
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Codec<I> {
    static void Read(const Json& j, I& out, ReadContext& ctx) {
        long long v = 0;
        if (j.IsInteger()) {
            v = j.AsInteger();
        } else if (j.GetKind() == Json::Kind::Float && std::floor(j.AsNumber()) == j.AsNumber() &&
                   std::fabs(j.AsNumber()) < 9.0e18) {
            v = static_cast<long long>(j.AsNumber());
        } else {
            ctx.FailExpected("an integer", j);
        }
        using L = std::numeric_limits<I>;
        bool fits = false;
        if constexpr (std::is_signed_v<I>)
            fits = v >= static_cast<long long>(L::min()) && v <= static_cast<long long>(L::max());
        else
            fits = v >= 0 && static_cast<unsigned long long>(v) <= static_cast<unsigned long long>(L::max());
        if (!fits)
            ctx.Fail("expected an integer from " + std::to_string(L::min()) + " to " +
                     std::to_string(L::max()) + ", got " + std::to_string(v));
        out = static_cast<I>(v);
    }
};

template <class F>
requires std::is_floating_point_v<F>
struct Codec<F> {
    static void Read(const Json& j, F& out, ReadContext& ctx) {
        if (!j.IsNumber()) ctx.FailExpected("a number", j);
        out = static_cast<F>(j.AsNumber());
    }
};

template <>
struct Codec<std::string> {
    static void Read(const Json& j, std::string& out, ReadContext& ctx) {
        if (!j.IsString()) ctx.FailExpected("a string", j);
        out = j.AsString();
    }
};

namespace detail {
/// Reads an array of exactly `n` numbers into `out`.
void ReadFloats(const Json& j, float* out, std::size_t n, const char* what, ReadContext& ctx);
/// Reads a colour: [r, g, b], [r, g, b, a] or "#rrggbb[aa]".
Color ReadColor(const Json& j, ReadContext& ctx);
/// Reads an enum value from an integer or a name of the table.
long long ReadEnum(const Json& j, const EnumName* names, std::size_t count, ReadContext& ctx);
}  // namespace detail

template <>
struct Codec<Vector2> {
    static void Read(const Json& j, Vector2& out, ReadContext& ctx) {
        detail::ReadFloats(j, &out.x, 2, "[x, y]", ctx);
    }
};
template <>
struct Codec<Vector3> {
    static void Read(const Json& j, Vector3& out, ReadContext& ctx) {
        detail::ReadFloats(j, &out.x, 3, "[x, y, z]", ctx);
    }
};
template <>
struct Codec<Vector4> {
    static void Read(const Json& j, Vector4& out, ReadContext& ctx) {
        detail::ReadFloats(j, &out.x, 4, "[x, y, z, w]", ctx);
    }
};
/// Euler angles in degrees.
template <>
struct Codec<Quaternion> {
    static void Read(const Json& j, Quaternion& out, ReadContext& ctx) {
        Vector3 e{0};
        detail::ReadFloats(j, &e.x, 3, "euler angles [x, y, z]", ctx);
        out = math::Euler(e);
    }
};
template <>
struct Codec<Color> {
    static void Read(const Json& j, Color& out, ReadContext& ctx) { out = detail::ReadColor(j, ctx); }
};

template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
    static void Read(const Json& j, E& out, ReadContext& ctx) {
        using U = std::underlying_type_t<E>;
        long long v = 0;
        if constexpr (NamedEnum<E>) {
            auto&& table = EnumNames(E{});
            std::vector<EnumName> names(std::begin(table), std::end(table));
            v = detail::ReadEnum(j, names.data(), names.size(), ctx);
        } else {
            v = detail::ReadEnum(j, nullptr, 0, ctx);
        }
        U u{};
        Codec<U>::Read(Json(v), u, ctx);  // range of the underlying type
        out = static_cast<E>(u);
    }
};

// ---------------------------------------------------------------------------------------------
// Codecs of references
// ---------------------------------------------------------------------------------------------

/// A shared asset, by id or written inline.
template <class T>
struct Codec<std::shared_ptr<T>> {
    static void Read(const Json& j, std::shared_ptr<T>& out, ReadContext& ctx) {
        if (j.IsNull()) {
            out.reset();
            return;
        }
        AnyAsset asset;
        if (j.IsString()) {
            asset = ctx.LoadAsset(j.AsString());
        } else if (j.IsObject() && j.Find("$asset")) {
            ctx.CheckKeys(j, {"$asset"});
            ReadContext::Scope scope(ctx, "$asset");
            const Json& id = *j.Find("$asset");
            if (!id.IsString()) ctx.FailExpected("an asset id", id);
            asset = ctx.LoadAsset(id.AsString());
        } else if (j.IsObject()) {
            asset = ctx.LoadInline(j);
        } else {
            ctx.FailExpected("an asset id, {\"$asset\": id}, an inline asset or null", j);
        }
        out = asset.template As<T>();
        if (!out)
            ctx.Fail((asset.id.empty() ? std::string("the inline asset") : "asset \"" + asset.id + "\"") +
                     " is a " + asset.typeName + ", expected a " + ctx.TypeName(typeid(T)));
    }
};

/// A reference to an object or a component inside the same template or scene.
template <class T>
struct Codec<Ref<T>> {
    static Setter<Ref<T>> Compile(const Json& j, ReadContext& ctx) {
        if (j.IsNull()) return [](Ref<T>& out, const BuildContext&) { out.Reset(); };
        if constexpr (std::is_same_v<T, GameObject>) {
            const TreeTarget t = ctx.ResolveReference(j, nullptr, typeid(T));
            return [node = t.node](Ref<T>& out, const BuildContext& b) { out.Reset(b.Object(node)); };
        } else {
            static_assert(std::is_base_of_v<Component, T>,
                          "Ref<T> fields: T must be GameObject or a Component");
            const TreeTarget t = ctx.ResolveReference(j, &Matches, typeid(T));
            return [t](Ref<T>& out, const BuildContext& b) {
                out.Reset(dynamic_cast<T*>(b.ComponentAt(t.node, t.component)));
            };
        }
    }
    static bool Matches(const ComponentType& type) { return type.template Is<T>(); }
};

// ---------------------------------------------------------------------------------------------
// Codecs of containers and nested structs
// ---------------------------------------------------------------------------------------------

template <class E>
requires ValueCodec<E>
struct Codec<std::vector<E>> {
    static void Read(const Json& j, std::vector<E>& out, ReadContext& ctx) {
        if (!j.IsArray()) ctx.FailExpected("an array", j);
        std::vector<E> items;
        items.reserve(j.Size());
        for (std::size_t i = 0; i < j.Size(); ++i) {
            ReadContext::Scope scope(ctx, i);
            E e{};
            Codec<E>::Read(j[i], e, ctx);
            items.push_back(std::move(e));
        }
        out = std::move(items);
    }
};

template <class E>
requires(!ValueCodec<E>) struct Codec<std::vector<E>> {
    static Setter<std::vector<E>> Compile(const Json& j, ReadContext& ctx) {
        if (!j.IsArray()) ctx.FailExpected("an array", j);
        std::vector<Setter<E>> items;
        items.reserve(j.Size());
        for (std::size_t i = 0; i < j.Size(); ++i) {
            ReadContext::Scope scope(ctx, i);
            items.push_back(CompileField<E>(j[i], ctx));
        }
        return [items = std::move(items)](std::vector<E>& out, const BuildContext& b) {
            out.clear();
            out.resize(items.size());
            for (std::size_t i = 0; i < items.size(); ++i) items[i](out[i], b);
        };
    }
};

/// A plain struct with its own Describe: an object of its fields; omitted ones keep their value.
template <class S>
requires Described<S>
struct Codec<S> {
    static Setter<S> Compile(const Json& j, ReadContext& ctx) {
        std::vector<ErasedSetter> fields = DescriptionOf<S>().Compile(j, ctx, {}, ctx.TypeName(typeid(S)));
        return [fields = std::move(fields)](S& out, const BuildContext& b) {
            for (const ErasedSetter& f : fields) f(&out, b);
        };
    }
};

}  // namespace engine
