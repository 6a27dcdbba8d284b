// Readable C++ type names for messages about unregistered types.
#pragma once

#include <string>
#include <typeinfo>

namespace engine::detail {

/// The demangled name of `type` where the platform can demangle, else its raw name.
std::string CppTypeName(const std::type_info& type);

}  // namespace engine::detail
