#pragma once
// What the conformance scenarios need of a realisation: the user's actions on Tavrel, as a person
// performs them, and what a person or the OS then sees. One driver per realisation (the simulation, Qt
// on X11, Win32 under wine) plays the same scenarios; nothing here knows a platform.
//
// Controls are named by their design names ("Text1", "cmdStart", "Label3"). Times are on the
// realisation's own clock and are reported relative to the last mark() (the scenario's start, or a
// later point the scenario marks). New actions and observations are added here, never changed.
#include "toolkit/mouse_button.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::conformance {

using Ms = std::chrono::milliseconds;

enum class Key { Enter, Escape, Space, Up, Down, Left, Right, F4 };

// Modifier keys held while a key goes down; combined with |.
enum Modifier : unsigned { NoModifier = 0, Shift = 1, Control = 2, Alt = 4 };

// What a driver may be unable to produce on its platform. A scenario that needs a capability the
// driver lacks is reported as skipped with the driver's reason, never as passed.
enum class Capability {
    DoubleClick,
    RightClick,
    Wheel,
    ContextMenu,     // a text box's own context menu held open while time passes
    DragWindow,      // the main window dragged by its title bar while time passes
    WindowManager,   // minimise, restore and close through the window manager
    AltF4,           // the window manager's close key
    SessionEnd,      // the end of the user's session closing the program
    ForeignFocus,    // another window (of the test's own) takes the keyboard focus
    F9WithModifiers, // F9 held together with Shift, Ctrl or Alt
    LongTime,        // minutes of time passing within a test's time limit
    TextLayout,      // where a control's text is drawn (the simulation draws nothing)
};

struct Support {
    bool supported = true;
    std::string reason; // why not, when not
};

using MouseButton = toolkit::MouseButton;

// One synthesised button event the program made, as the window under the pointer received it.
struct ButtonEvent {
    MouseButton button;
    bool press;
    Ms at;
};

// One command the program handed to the system: a system action by its command line
// ("shutdown -s -t 00"), or an address opened by the shell ("open " + address).
struct Command {
    std::string line;
    Ms at;
};

enum class WindowState { Normal, Minimised };

class Driver {
public:
    virtual ~Driver() = default;

    virtual Support supports(Capability capability) const = 0;
    // How far a time the realisation reports may lie from the expected one (0 in virtual time).
    virtual Ms timingTolerance() const = 0;
    // Whether the realisation's instructions are emulated (a 32-bit program on a machine that runs none):
    // its times then say nothing of the program's, and the presses are checked by count and order only.
    virtual bool timesAreEmulated() const { return false; }

    // --- time ---
    // From now on times are reported relative to this moment.
    virtual void mark() = 0;
    // The time since the last mark.
    virtual Ms now() = 0;
    // Time passes; every timer runs as it would meanwhile.
    virtual void advance(Ms time) = 0;
    // Lets the window system catch up with what already happened, for a moment at most; false when
    // nothing can change that way (virtual time), so a check need not be tried again.
    virtual bool settle() = 0;

    // --- the user's actions on the main window ---
    // A click, double click or right click with the mouse on the control. A click on a closed list
    // opens it; the driver closes it again without picking (Esc), so the list keeps its item.
    virtual void click(std::string_view control) = 0;
    virtual void doubleClick(std::string_view control) = 0;
    virtual void rightClick(std::string_view control) = 0;
    virtual void middleClick(std::string_view control) = 0;
    // The wheel turned with the pointer over the control: positive notches away from the user (up).
    virtual void wheel(std::string_view control, int notches) = 0;
    // A key pressed and released where the keyboard focus is, with modifiers held.
    virtual void key(Key key, unsigned modifiers = NoModifier) = 0;
    virtual void tab() = 0;
    virtual void shiftTab() = 0;
    // Clicks into the box, selects its whole text and types the new text over it.
    virtual void typeOver(std::string_view box, std::string_view text) = 0;
    // Opens the list with the mouse and picks the item, also when it is the one already shown.
    virtual void pick(std::string_view list, std::string_view item) = 0;
    // Right-clicks the box so its context menu opens; the menu stays open while `openFor` passes, then
    // Esc closes it.
    virtual void openContextMenu(std::string_view box, Ms openFor) = 0;
    // Drags the main window by its title bar; the button stays down while `heldFor` passes.
    virtual void dragWindow(int dxPixels, int dyPixels, Ms heldFor) = 0;
    // The window manager's minimise, the taskbar's restore, and its close (the close box).
    virtual void minimiseWindow() = 0;
    virtual void restoreWindow() = 0;
    virtual void closeWindow() = 0;
    // The user's session ends (logoff or shutdown of the system).
    virtual void endSession() = 0;
    // F9 held down for the time, with the modifiers; the time passes meanwhile.
    virtual void holdF9(Ms held, unsigned modifiers = NoModifier) = 0;
    // Another window (the test's own) takes the keyboard focus, as when the user clicks into it.
    virtual void focusOtherWindow() = 0;
    // The pointer moves over the control and rests there, no button pressed; with no control, off
    // Tavrel's windows onto another program's. Every other pointer action leaves the pointer where it
    // acted; the window manager's restore (the taskbar) leaves it off the main window.
    virtual void pointAt(std::string_view control) = 0;

    // --- what a person or the OS sees ---
    // A label's or button's caption, a box's text, a list's shown item.
    virtual std::string text(std::string_view control) = 0;
    virtual bool checked(std::string_view control) = 0; // option buttons and the check box
    virtual bool enabled(std::string_view control) = 0;
    virtual bool visible(std::string_view control) = 0;
    // The control of the main window that has (or gets, when the window is active) the keyboard focus.
    virtual std::string focusedControl() = 0;
    // Whether Tavrel's main window holds the keyboard focus of the desktop.
    virtual bool holdsKeyboardFocus() = 0;
    virtual WindowState windowState() = 0;
    // The main window's client-area height in twips (15 to a pixel at 96 dpi).
    virtual int clientHeightTwips() = 0;
    // Whether the working indicator window is on screen.
    virtual bool indicatorVisible() = 0;
    // Whether every line of the control's text, as drawn (wrapped at blanks where the control wraps),
    // lies within the control's box.
    virtual bool textFitsItsBox(std::string_view control) = 0;
    // Whether the program has ended.
    virtual bool ended() = 0;
    // The button events and commands since the last mark, in order.
    virtual std::vector<ButtonEvent> buttonEvents() = 0;
    virtual std::vector<Command> commands() = 0;
};

} // namespace tavrel::conformance
