#pragma once
// The one file the Linux program writes: the remote-desktop portal's restore token, so that the desktop
// need not ask again at the next start. It lives in $XDG_STATE_HOME/tavrel/ (by default
// ~/.local/state/tavrel/), readable by the user only, and is replaced atomically. A missing, unreadable
// or damaged file reads as no token: the desktop then asks once more, nothing fails.
#include <filesystem>
#include <optional>
#include <string>

namespace tavrel::linuxqt {

class RestoreTokenStore {
public:
    // The store at the place the environment names; without XDG_STATE_HOME or HOME there is none.
    static std::optional<RestoreTokenStore> fromEnvironment();
    explicit RestoreTokenStore(std::filesystem::path file) : file_(std::move(file)) {}

    // The saved token, or nothing when there is none or it is not a plausible token.
    std::optional<std::string> load() const;
    // Replaces the saved token; false when it cannot be written (the next start asks again).
    bool save(const std::string& token) const;

    const std::filesystem::path& file() const { return file_; }

    // A token is short printable ASCII without blanks: anything else came from a damaged file.
    static bool plausible(const std::string& token);

private:
    std::filesystem::path file_;
};

} // namespace tavrel::linuxqt
