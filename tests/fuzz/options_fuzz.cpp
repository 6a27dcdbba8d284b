// The command line: the input is the arguments, separated by NUL bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/options.h"

// Splits the input into arguments, parses them, and aborts if a parse that reports no error yields
// out-of-range options.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One argument exists from the start, so back() is valid; a lone NUL gives two empty
    // arguments.
    std::vector<std::string> args(1);
    for (const char c : fuzz::Text(data, size)) {
        if (c == '\0')
            args.emplace_back();
        else
            args.back().push_back(c);
    }
    const app::ParseResult r = app::ParseOptions(args);
    if (r.error.empty()) {
        const app::Options& o = r.options;
        if (o.width < 16 || o.width > 16384 || o.height < 16 || o.height > 16384)
            fuzz::Broken("a size out of range");
        if (o.frames < -1) fuzz::Broken("a negative frame count");
    }
    return 0;
}
