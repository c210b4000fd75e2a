#include "tests/linux/stand_in.h"

#include "tests/linux/on_display.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tavrel::linuxqt::testing {
namespace {

std::filesystem::path freshDirectory() {
    // A new directory for each stand-in, so that a test's marker never comes from an earlier one.
    std::string name = (std::filesystem::temp_directory_path() / "tavrel-standin-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("cannot make a directory for the stand-in");
    }
    return name;
}

} // namespace

StandIn::StandIn() : dir_(freshDirectory()) {
    std::ofstream(path()) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << marker().string() << ".part'\n"
                          << "mv '" << marker().string() << ".part' '" << marker().string() << "'\n";
    std::filesystem::permissions(path(), std::filesystem::perms::owner_all);
}

StandIn::~StandIn() {
    std::filesystem::remove_all(dir_);
}

std::vector<std::string> StandIn::arguments() const {
    if (!waitUntil([&] { return ran(); }, std::chrono::seconds(5))) {
        return {"(the stand-in never ran)"};
    }
    std::ifstream in(marker());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace tavrel::linuxqt::testing
