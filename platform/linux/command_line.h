#pragma once
// What the command line asks for: the program's window by default, or one of its few options.
#include <span>
#include <string>

namespace tavrel::linuxqt {

enum class Command { Run, Toggle, Help, Version, Unknown };

struct CommandLine {
    Command command = Command::Run;
    std::string unknown; // the argument that did not read, for Command::Unknown
};

// Reads the arguments after the program's name: none, or exactly one option.
CommandLine readCommandLine(std::span<char* const> arguments);

// The text of --help and of --version.
const char* usageText();
const char* versionText();

} // namespace tavrel::linuxqt
