// analytics.jsonl as found on disk: the next run must go on with a session number, append a whole
// line that reads back, and keep the log within its limit.
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/services/analytics.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::Quiet(), true);
    (void)quiet;
    const std::string dir = fuzz::ScratchDir() + "/analytics";
    fuzz::EmptyDir(dir);
    const std::string file = dir + "/" + engine::FileAnalytics::kFileName;
    fuzz::WriteFile(file, fuzz::Text(data, size));

    engine::FileAnalytics analytics(dir, [] { return 1700000000.0; });
    analytics.SetMaxBytes(4096);  // small, so that inputs of any length rotate now and then
    analytics.Initialize();
    analytics.ProgressionStart("1");
    if (analytics.Session() < 1) fuzz::Broken("session below 1");

    const std::string text = fuzz::ReadFile(file);
    if (text.size() > analytics.MaxBytes()) fuzz::Broken("the log grew past its limit");
    if (text.empty() || text.back() != '\n') fuzz::Broken("the last line was not ended");
    const std::size_t start = text.rfind('\n', text.size() - 2);
    const auto last =
        nlohmann::json::parse(text.substr(start == std::string::npos ? 0 : start + 1), nullptr, false);
    if (!last.is_object() || last.value("session", -1) != analytics.Session() ||
        last.value("event", "") != "progression_start")
        fuzz::Broken("the appended line does not read back");
    return 0;
}
