// synth_preview: writes every stock synthesiser sound to a folder as 16-bit WAV, to listen to.
//
//   synth_preview [FOLDER]      (default: ./synth_sounds)
//
// Prints one line per sound: name, length, peak and RMS level.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/audio/synth.h"
#include "engine/audio/wav.h"

// Exits with 0 when every sound was written, 1 when the folder could not be made or a file failed,
// and 2 for too many arguments; asking for help counts as success.
int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::printf("usage: synth_preview [FOLDER]\nWrites every stock sound as FOLDER/<name>.wav.\n");
        return argc > 2 ? 2 : 0;
    }
    const std::filesystem::path folder = argc == 2 ? argv[1] : "synth_sounds";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "synth_preview: cannot create '%s': %s\n", folder.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    int failures = 0;
    for (const std::string& name : engine::SynthPresetNames()) {
        // These names come from the same table that SynthPreset searches, so the optional is
        // always filled and can be dereferenced unchecked.
        const auto params = engine::SynthPreset(name);
        const auto clip = engine::Synthesize(*params);
        // Both levels are measured on the float samples before WriteWav16 clamps them, so a peak
        // above 1 means the written file is clipped.
        double peak = 0, sum = 0;
        for (float s : clip->Samples()) {
            peak = std::fmax(peak, std::fabs(static_cast<double>(s)));
            sum += static_cast<double>(s) * static_cast<double>(s);
        }
        // An empty clip reports 0 instead of dividing by zero.
        const double rms =
            clip->Samples().empty() ? 0 : std::sqrt(sum / static_cast<double>(clip->Samples().size()));
        const std::string path = (folder / (name + ".wav")).string();
        std::string error;
        if (!engine::WriteWav16(path, *clip, &error)) {
            std::fprintf(stderr, "synth_preview: %s\n", error.c_str());
            // One failed file does not stop the rest; the count only decides the exit status.
            ++failures;
            continue;
        }
        std::printf("%-14s %5.2f s%s  peak %.3f  rms %.3f  -> %s\n", name.c_str(),
                    static_cast<double>(clip->Length()), params->loop ? " loop" : "     ", peak, rms,
                    path.c_str());
    }
    return failures ? 1 : 0;
}
