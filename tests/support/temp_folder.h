// tests/support/temp_folder.h — the one way tests make folders of their own.
//
// A TempFolder is a fresh folder only this process can use (mode 0700), made under the system's
// temporary folder ($TMPDIR, else /tmp), and removed with everything in it when the TempFolder
// goes. When it cannot be made, the constructor throws: the test fails at once with the reason,
// before it could write anywhere. There is no fallback folder, shared or otherwise.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace engine::testing {

class TempFolder {
public:
    /// `tag` names the folder ("stablehand-<tag>-XXXXXX") so that a leftover shows its owner.
    explicit TempFolder(const std::string& tag = "test") {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) throw std::runtime_error("TempFolder: no usable temporary folder: " + ec.message());
        std::string pattern = (base / ("stablehand-" + tag + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("TempFolder: cannot make a private folder in " + base.string() + ": " +
                                     std::strerror(errno));
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// The folder, absolute.
    const std::string& path() const { return path_; }
    /// A path inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace engine::testing
