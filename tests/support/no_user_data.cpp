// Compiled into every test program: a world that was given no data folder of its own keeps its
// key-value store and analytics log in memory, so no test can reach the user's real files.
#include "engine/services/data_directory.h"

namespace {
[[maybe_unused]] const bool kNoUserData = (engine::DataDirectory::SetDefaultAllowed(false), true);
}  // namespace
