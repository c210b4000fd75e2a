#include "platform/linux/portal/restore_token_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tavrel::linuxqt {
namespace {

constexpr std::size_t longestToken = 512;

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Makes each missing folder of the path, readable by the user only.
bool makeFolders(const std::filesystem::path& folder) {
    std::filesystem::path built;
    for (const auto& part : folder) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<RestoreTokenStore> RestoreTokenStore::fromEnvironment() {
    // A relative XDG_STATE_HOME counts as unset, as the XDG base directories say.
    const char* state = std::getenv("XDG_STATE_HOME");
    std::filesystem::path base;
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::filesystem::path(home) / ".local" / "state";
    } else {
        return std::nullopt;
    }
    return RestoreTokenStore(base / "tavrel" / "remote-desktop-token");
}

bool RestoreTokenStore::plausible(const std::string& token) {
    return !token.empty() && token.size() <= longestToken &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::optional<std::string> RestoreTokenStore::load() const {
    FileDescriptor file{::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (file.fd < 0) {
        return std::nullopt;
    }
    std::array<char, longestToken + 2> buffer{};
    std::size_t size = 0;
    while (size < buffer.size()) {
        const ssize_t got = ::read(file.fd, buffer.data() + size, buffer.size() - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    std::string token(buffer.data(), size);
    if (!token.empty() && token.back() == '\n') {
        token.pop_back();
    }
    return plausible(token) ? std::optional<std::string>(token) : std::nullopt;
}

bool RestoreTokenStore::save(const std::string& token) const {
    if (!plausible(token) || !makeFolders(file_.parent_path())) {
        return false;
    }
    // A temporary file beside the real one, renamed over it: a reader sees the old token or the new one,
    // never half of one.
    std::string temporary = file_.string() + ".XXXXXX";
    FileDescriptor file{::mkstemp(temporary.data())};
    if (file.fd < 0) {
        return false;
    }
    const bool written =
        ::fchmod(file.fd, 0600) == 0 && writeAll(file.fd, token + "\n") && ::fsync(file.fd) == 0;
    if (!written || ::rename(temporary.c_str(), file_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace tavrel::linuxqt
