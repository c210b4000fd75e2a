#include "platform/linux/command_line.h"

#include <array>
#include <string_view>

namespace tavrel::linuxqt {
namespace {

struct Option {
    std::string_view name;
    Command command;
};

constexpr std::array<Option, 4> options{{
    {"--toggle", Command::Toggle},
    {"--help", Command::Help},
    {"-h", Command::Help},
    {"--version", Command::Version},
}};

} // namespace

CommandLine readCommandLine(std::span<char* const> arguments) {
    if (arguments.empty()) {
        return {};
    }
    const std::string_view first = arguments.front();
    for (const Option& option : options) {
        if (option.name == first) {
            if (arguments.size() > 1) {
                return {Command::Unknown, std::string(arguments[1])};
            }
            return {option.command, {}};
        }
    }
    return {Command::Unknown, std::string(first)};
}

const char* usageText() {
    return "Usage: tavrel [--toggle | --help | --version]\n"
           "Tavrel clicks the mouse for you at a set interval; without an option it opens its window.\n"
           "\n"
           "  --toggle   start or stop the clicks of the Tavrel running in this session, as F9 does;\n"
           "             bind it to a key of the desktop's own where F9 does not reach Tavrel\n"
           "             (Sway: bindsym F9 exec tavrel --toggle)\n"
           "  --help     show this text\n"
           "  --version  show the version\n";
}

const char* versionText() {
    return "Tavrel " TAVREL_VERSION_TEXT "\n";
}

} // namespace tavrel::linuxqt
