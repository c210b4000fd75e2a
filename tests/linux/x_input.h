#pragma once
// Real input for the tests, through XTest on the test's own X connection: the pointer, its buttons and
// the keys arrive at the program exactly as a person's would. No X11 header leaks from here, so Qt
// headers can sit beside it.
#include <string_view>

struct _XDisplay;

namespace tavrel::linuxqt::testing {

class XInput {
public:
    explicit XInput(_XDisplay& display) : display_(display) {}

    void moveTo(int x, int y);
    void click(unsigned button = 1);
    // A key by its X name ("Tab", "F9", "a", "Return"), pressed and released.
    void tap(std::string_view key);
    void down(std::string_view key);
    void up(std::string_view key);
    // Ctrl plus a key.
    void control(std::string_view key);
    // Shift plus a key.
    void shifted(std::string_view key);
    void type(std::string_view letters);

private:
    void keyEvent(std::string_view key, bool press);

    _XDisplay& display_;
};

} // namespace tavrel::linuxqt::testing
