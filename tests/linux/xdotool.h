#pragma once
// xdotool run from a test, as a separate X client, while this process's event loop keeps turning (the
// program under test must read the keys as they come). It types any character, also those the keyboard
// map lacks: it lends a spare key code the character for the moment.
#include <string>
#include <vector>

namespace tavrel::linuxqt::testing {

// Runs xdotool with the arguments; true when it ran to its end and succeeded.
bool xdotool(const std::vector<std::string>& arguments);

// Types the text into the window that has the keyboard focus, with no delay between the keys.
bool typeText(const std::string& text);

} // namespace tavrel::linuxqt::testing
