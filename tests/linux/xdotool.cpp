#include "tests/linux/xdotool.h"

#include "tests/linux/on_display.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>

namespace tavrel::linuxqt::testing {

bool xdotool(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    QProcess process;
    process.start(QStringLiteral("xdotool"), list);
    if (!process.waitForStarted(5000)) {
        return false;
    }
    const bool finished =
        waitUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60));
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool typeText(const std::string& text) {
    // A character the keyboard map lacks travels on a key code that xdotool lends it and takes back
    // after the key; with no pause the client may read the key only after the map is restored, and
    // the character is lost on the way (the program never sees it). A pause between keys avoids that.
    const bool allOnTheKeyboard =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return xdotool({"type", "--delay", allOnTheKeyboard ? "0" : "100", "--", text});
}

} // namespace tavrel::linuxqt::testing
