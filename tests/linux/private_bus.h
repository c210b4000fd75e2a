#pragma once
// A private session bus for a test or a benchmark: a dbus-daemon of its own with a configuration that
// lists no services (so it starts nothing on this machine), in a scratch folder, ended by its process id
// and the folder removed when this goes.
#include <string>

namespace tavrel::linuxqt::testing {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when no dbus-daemon could be started.
    const std::string& address() const { return address_; }

private:
    std::string folder_;
    std::string address_;
    int daemon_ = 0;
};

} // namespace tavrel::linuxqt::testing
