// content/generators/param_ranges.h — the allowed range of every numeric generator parameter,
// in one table, and the check every loader runs on its document.
//
// A range names its generator (a document's "type"), the member's path from the document's root
// and the lowest and highest value allowed, both included. Members the document leaves out keep
// the generator's defaults and are not checked. A member written as an array (a vector's
// components) has every element checked. Ranges that depend on another parameter (a shoe's web
// against its outline) are checked by their loader after this table.
#pragma once

#include <span>
#include <string_view>

#include "engine/assets/json.h"
#include "engine/assets/read_context.h"

namespace contentgen {

struct ParamRange {
    const char* type;    ///< the generator ("HoofMesh")
    const char* path;    ///< member keys from the document's root, '/'-separated ("outline/width")
    double lo, hi;       ///< both allowed
    int components = 0;  ///< 0 for a number, else the length of the vector written as an array
};

/// Every range, grouped by generator.
std::span<const ParamRange> ParamRanges();

namespace loading {

/// Fails at the first number of `doc` outside its range for generator `type`:
/// "expected a value from <lo> to <hi>, got <value>", at the member (or array element).
void CheckParamRanges(const engine::Json& doc, engine::ReadContext& ctx, std::string_view type);

}  // namespace loading
}  // namespace contentgen
