#pragma once
// A stand-in for a system program (systemctl, loginctl, xdg-open): a script that writes its arguments,
// one a line, to a marker file. No test ever starts the system's own programs.
#include <filesystem>
#include <string>
#include <vector>

namespace tavrel::linuxqt::testing {

class StandIn {
public:
    StandIn();
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    std::string path() const { return (dir_ / "standin").string(); }
    std::filesystem::path marker() const { return dir_ / "marker"; }
    std::string missing() const { return (dir_ / "no-such-program").string(); }
    bool ran() const { return std::filesystem::exists(marker()); }

    // The arguments the stand-in was started with, once it has run (waits a few seconds for it).
    std::vector<std::string> arguments() const;

private:
    std::filesystem::path dir_;
};

} // namespace tavrel::linuxqt::testing
