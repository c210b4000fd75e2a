#include "platform/linux/portal/launch_unit.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

namespace tavrel::linuxqt {
namespace {

// "\x2d" and its like: systemd escapes in a unit name what a name may not hold.
std::string unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) != 0 &&
            std::isxdigit(static_cast<unsigned char>(text[i + 3])) != 0) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

// The user unit of a cgroup path: after the user's manager (user@UID.service), the first name that is
// not a slice.
std::string_view userUnit(std::string_view path) {
    bool inManager = false;
    for (const std::string_view part : split(path, '/')) {
        if (!inManager) {
            inManager = part.starts_with("user@") && part.ends_with(".service");
        } else if (!part.empty() && !part.ends_with(".slice")) {
            return part;
        }
    }
    return {};
}

} // namespace

std::string appIdOfUnit(std::string_view unit) {
    // app[-<launcher>]-<ApplicationID>-<RANDOM>.scope (or .slice), else
    // app[-<launcher>]-<ApplicationID>[@<RANDOM>].service
    static const std::regex scope(R"(^app-(?:[[:alnum:]]+-)?(.+?)(?:-[[:alnum:]]*)(?:\.scope|\.slice)$)");
    static const std::regex service(R"(^app-(?:[[:alnum:]]+-)?(.+?)(?:@[[:alnum:]]*|-autostart)?\.service$)");
    const std::string name(unit);
    std::smatch found;
    if (std::regex_match(name, found, scope) || std::regex_match(name, found, service)) {
        return unescaped(found[1].str());
    }
    return {};
}

std::string launchAppId(std::string_view cgroupFile) {
    // The unified hierarchy's line ("0::PATH") where it places the process, else systemd's own one of a
    // system that still mounts the older hierarchies beside it.
    std::string_view unified;
    std::string_view systemd;
    for (const std::string_view line : split(cgroupFile, '\n')) {
        if (line.starts_with("0::")) {
            unified = line.substr(3);
        } else if (const std::size_t at = line.find(":name=systemd:"); at != std::string_view::npos) {
            systemd = line.substr(at + 14);
        }
    }
    std::string_view unit = userUnit(unified);
    if (unit.empty()) {
        unit = userUnit(systemd);
    }
    return unit.empty() ? std::string() : appIdOfUnit(unit);
}

std::string ownLaunchAppId() {
    std::ifstream file("/proc/self/cgroup");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return launchAppId(text);
}

} // namespace tavrel::linuxqt
