// content/generators/loader_helpers.h — what the generator loaders share when they read a
// document: the asset's name, its parameters, and the range and choice checks whose failures
// name the member at fault.
//
// A loader reads its parameter struct from the document's members (all but "type" and "name"),
// which checks each number against the table of ranges (param_ranges.h), then checks the choices
// and the ranges that depend on other parameters, generates, and names the result with AssetName.
// A failed check reports through the read context, so the error carries the file and the JSON
// pointer of the member.
#pragma once

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "content/generators/param_ranges.h"
#include "engine/assets/fields.h"
#include "engine/assets/json.h"
#include "engine/assets/read_context.h"

namespace contentgen::loading {

/// The document's "name", else its file's name without folder and extension.
inline std::string AssetName(const engine::Json& doc, engine::ReadContext& ctx) {
    if (const engine::Json* name = doc.Find("name")) {
        engine::ReadContext::Scope scope(ctx, "name");
        std::string out;
        engine::ReadField(*name, out, ctx);
        return out;
    }
    std::string file = ctx.File();
    const std::size_t slash = file.find_last_of('/');
    if (slash != std::string::npos) file = file.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    if (dot != std::string::npos && dot > 0) file.resize(dot);
    return file;
}

/// Reads the document's members (all but "type" and "name") into `params`, then checks them
/// against the ranges of the document's type (param_ranges.h).
template <class P>
P ReadParams(const engine::Json& doc, engine::ReadContext& ctx) {
    P params;
    engine::ReadFields(doc, params, ctx, {"type", "name"});
    if (const engine::Json* type = doc.Find("type"); type && type->IsString())
        CheckParamRanges(doc, ctx, type->AsString());
    return params;
}

/// A number as content would write it ("3", not "3.0").
inline std::string Number(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return engine::Json(v).Dump();
}

/// Fails at `path` (member keys from the document's root) unless lo <= value <= hi.
template <class V>
void CheckRange(engine::ReadContext& ctx, std::initializer_list<const char*> path, V number, double lo,
                double hi) {
    const double value = static_cast<double>(number);
    if (value >= lo && value <= hi) return;
    // Scopes must nest, so step in one key at a time.
    std::vector<std::unique_ptr<engine::ReadContext::Scope>> scopes;
    for (const char* key : path)
        scopes.push_back(std::make_unique<engine::ReadContext::Scope>(ctx, std::string(key)));
    ctx.Fail("expected a value from " + Number(lo) + " to " + Number(hi) + ", got " + Number(value));
}

/// The same at the root's member `key`.
template <class V>
void CheckRange(engine::ReadContext& ctx, const char* key, V number, double lo, double hi) {
    CheckRange(ctx, {key}, number, lo, hi);
}

/// Fails at the root's member `key` unless `known`: "unknown <key> "<value>" (known: <list>)".
inline void CheckChoice(engine::ReadContext& ctx, const char* key, const std::string& value, bool known,
                        const char* list) {
    if (known) return;
    engine::ReadContext::Scope scope(ctx, std::string(key));
    ctx.Fail("unknown " + std::string(key) + " \"" + value + "\" (known: " + list + ")");
}

}  // namespace contentgen::loading
