#pragma once
// Tavrel running on the simulated toolkit: the program started on a virtual clock, with the actions a
// user can perform and what the screen and the desktop show. Time moves only through run().
#include "app/program.h"
#include "platform/sim/sim_platform.h"
#include "toolkit/application.h"
#include "toolkit/pointer_input.h"

#include <string>
#include <string_view>

namespace tavrel::sim {

class SimSession {
public:
    SimSession();

    // --- time ---
    // Runs the program for the given virtual time: every timer delivered when due, handlers' sleeps
    // included.
    void run(toolkit::Duration duration);
    void runMs(long long ms) { run(toolkit::milliseconds(ms)); }
    toolkit::Instant now() const { return platform_.clock().now(); }
    long long nowMs() const;

    // --- the user's actions on the main window ---
    // The pointer's buttons and wheel are reported to the toolkit as a native window system reports
    // them; the toolkit decides what they do (which press focuses what, what a label and the wheel do).
    void click(std::string_view control);                         // a press and release of the left button
    void type(std::string_view box, std::string_view characters); // clicks into the box and types
    void backspace(std::string_view box, int count);
    void paste(std::string_view box, std::string text); // replaces the whole text at once
    void focus(std::string_view control);               // clicks into a control (Validate may refuse)
    void tab(bool forward = true);
    void pick(std::string_view list, std::string_view item);
    // Two presses and releases, the second press the second of a double click.
    void doubleClick(std::string_view control);
    void rightClick(std::string_view control);
    void middleClick(std::string_view control);
    // The wheel over a control, positive notches away from the user.
    void wheel(std::string_view control, int notches);
    // Keys where the focus is. Space presses the focused button, option button or check box; the arrow
    // keys pick in the focused list; Enter and Esc do nothing; Alt+F4 closes the window.
    enum class Key { Enter, Escape, Space, Up, Down, Left, Right, AltF4 };
    void key(Key key);
    // The right-click menu of a box held open while time passes, then closed.
    void contextMenu(std::string_view box, toolkit::Duration openFor);
    void closeMain();
    void minimiseMain();
    void restoreMain();
    // Another program's window takes the keyboard focus (the user clicks into it).
    void focusOtherWindow();
    // The pointer moves over a control of the main window, no button pressed; or away from the program's
    // windows. Every pointer action above leaves the pointer where it acted; the taskbar's restore leaves
    // it on the taskbar.
    void pointAt(std::string_view control);
    void pointElsewhere();
    // F9 held down from now on for the given time (the run does not advance).
    void holdF9(toolkit::Duration held, toolkit::Duration startingIn = toolkit::Duration::zero());

    // --- what the screen shows ---
    const SimControlPeer& screen(std::string_view control) const;
    const std::string& caption(std::string_view control) const { return screen(control).caption(); }
    bool enabled(std::string_view control) const { return screen(control).enabled(); }
    bool visible(std::string_view control) const { return screen(control).visible(); }
    std::string listText(std::string_view list) const;
    const std::string& focused() const;
    const SimWindowPeer& mainWindow() const;
    const SimWindowPeer& indicator() const;
    // Whether the main window holds the keyboard focus of the desktop.
    bool holdsKeyboardFocus() const { return mainPeer().holdsKeyboardFocus(); }
    // Whether the pointer is over the main window.
    bool pointerOnMain() const { return mainPeer().underPointer(); }
    bool ended() const { return app_.ended(); }

    // --- the OS record ---
    SimDesktop& desktop() { return platform_.simDesktop(); }
    toolkit::Application& application() { return app_; }

private:
    SimWindowPeer& mainPeer() const;
    toolkit::Control& userTarget(std::string_view control); // the control, its window activated
    void pressAndRelease(std::string_view control, toolkit::MouseButton button, bool secondOfDouble);

    SimPlatform platform_;
    toolkit::Application app_;
    app::Program program_;
};

} // namespace tavrel::sim
