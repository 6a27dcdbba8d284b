// The stablehand program: parses the command line and hands over to a host.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "host/headless_host.h"
#include "host/options.h"
#include "host/window_host.h"

#include <unistd.h>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "stablehand: %s\n", parsed.error.c_str());
        return 2;
    }
    const app::Options& options = parsed.options;
    if (options.help) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(app::VersionText().c_str());
        return 0;
    }

    if (!options.quiet) engine::Log::AddSink(std::make_shared<engine::ConsoleLogSink>(isatty(2) != 0));
    if (!options.logFile.empty()) {
        auto file = std::make_shared<engine::FileLogSink>(options.logFile);
        if (!file->IsOpen()) {
            std::fprintf(stderr, "stablehand: cannot open log file '%s'\n", options.logFile.c_str());
            return 2;
        }
        engine::Log::AddSink(file);
    }
    // A script captures the log in memory (its expect-log reads it), and a log with a sink
    // writes nothing to the console; only a run without any sink needs muting.
    if (options.quiet && options.logFile.empty() && options.script.empty()) engine::Log::SetMuted(true);

#if STABLEHAND_HAS_WINDOW
    if (!options.headless) return app::RunWindow(options);
#endif
    return app::RunHeadless(options);
}
