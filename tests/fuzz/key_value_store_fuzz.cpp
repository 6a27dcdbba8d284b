// prefs.json as found on disk: opening the store must keep what it can (or set the file aside),
// and what it then writes must read back as exactly the same entries.
#include <cstdint>

#include "engine/services/key_value_store.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::Quiet(), true);
    (void)quiet;
    const std::string dir = fuzz::ScratchDir() + "/prefs";
    fuzz::EmptyDir(dir);
    fuzz::WriteFile(dir + "/" + engine::KeyValueStore::kFileName, fuzz::Text(data, size));

    engine::KeyValueStore opened(dir);
    const auto entries = opened.Entries();
    if (!opened.Save()) fuzz::Broken("saving into a writable folder failed");
    engine::KeyValueStore reopened(dir);
    if (reopened.Entries() != entries) fuzz::Broken("the entries written did not read back the same");
    return 0;
}
