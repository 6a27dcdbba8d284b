// Reading whole files without blocking on what is not a regular file (see file.h).
#include "engine/core/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

ReadFileResult ReadFile(const std::string& path, std::string& out, std::string& error, std::size_t maxBytes) {
    out.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, and no signal
    // handler that only sets a flag could end that wait. The flag means nothing to regular files.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            error = "cannot open the file";
            return ReadFileResult::Missing;
        }
        error = "cannot open the file (" + std::string(std::strerror(err)) + ")";
        return ReadFileResult::Refused;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        close(fd);
        return ReadFileResult::Refused;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = "it is larger than " + std::to_string(maxBytes) + " bytes";
        close(fd);
        return ReadFileResult::Refused;
    }
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot read the file (" + std::string(std::strerror(errno)) + ")";
            close(fd);
            out.clear();
            return ReadFileResult::Refused;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > maxBytes) {  // grew while being read
            error = "it is larger than " + std::to_string(maxBytes) + " bytes";
            close(fd);
            out.clear();
            return ReadFileResult::Refused;
        }
    }
    close(fd);
    return ReadFileResult::Read;
}

}  // namespace engine
