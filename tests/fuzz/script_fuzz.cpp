// Automation scripts: parsing gives commands or one error naming the line, never both.
#include <cstdint>

#include "fuzz_support.h"
#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const app::ScriptParseResult r = app::ParseScript(fuzz::Text(data, size), "fuzz.txt");
    if (!r.error.empty() && !r.script.commands.empty()) fuzz::Broken("an error with commands kept");
    if (!r.error.empty() && r.error.rfind("fuzz.txt: line ", 0) != 0)
        fuzz::Broken("an error without its line: " + r.error);
    return 0;
}
