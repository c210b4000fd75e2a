/*
 * Forwards each action and question to the one SimSession the driver owns, or gives a fixed answer
 * where the simulation has nothing to measure. Time is the session's virtual clock, which moves
 * when the session is run and not with the wall clock. mark() stores the current instant, and
 * now() and the recorded events are then counted from it.
 */
#pragma once
// The conformance driver on the simulated toolkit: the user's actions through SimSession, in virtual
// time, and what its peers and recording desktop show.
#include "platform/sim/sim_session.h"
#include "tests/conformance/driver.h"

namespace tavrel::conformance {

class SimDriver : public Driver {
public:
    Support supports(Capability capability) const override;
    // Virtual time has no jitter, so no allowance is needed.
    Ms timingTolerance() const override { return Ms(0); }

    void mark() override { mark_ = session_.now(); }
    Ms now() override { return sinceMark(session_.now()); }
    void advance(Ms time) override { session_.run(time); }
    // Neither waits nor moves the clock, so a test that needs time to pass has to call advance.
    bool settle() override { return false; }

    void click(std::string_view control) override { session_.click(control); }
    void doubleClick(std::string_view control) override { session_.doubleClick(control); }
    void rightClick(std::string_view control) override { session_.rightClick(control); }
    void middleClick(std::string_view control) override { session_.middleClick(control); }
    void wheel(std::string_view control, int notches) override { session_.wheel(control, notches); }
    void key(Key key, unsigned modifiers) override;
    void tab() override { session_.tab(true); }
    void shiftTab() override { session_.tab(false); }
    // The text arrives as one paste, not as a run of key presses.
    void typeOver(std::string_view box, std::string_view text) override {
        session_.paste(box, std::string(text));
    }
    void pick(std::string_view list, std::string_view item) override { session_.pick(list, item); }
    void openContextMenu(std::string_view box, Ms openFor) override { session_.contextMenu(box, openFor); }
    void dragWindow(int dxPixels, int dyPixels, Ms heldFor) override;
    void minimiseWindow() override { session_.minimiseMain(); }
    void restoreWindow() override { session_.restoreMain(); }
    void closeWindow() override { session_.closeMain(); }
    // The end of the user's session reaches the program by the same call as closing its main
    // window.
    void endSession() override { session_.closeMain(); }
    void holdF9(Ms held, unsigned modifiers) override;
    void focusOtherWindow() override { session_.focusOtherWindow(); }
    // An empty name stands for a place away from the named controls.
    void pointAt(std::string_view control) override {
        if (control.empty()) {
            session_.pointElsewhere();
        } else {
            session_.pointAt(control);
        }
    }

    std::string text(std::string_view control) override;
    // The control's value is a number, and anything but zero counts as checked.
    bool checked(std::string_view control) override { return session_.screen(control).value() != 0; }
    bool enabled(std::string_view control) override { return session_.enabled(control); }
    bool visible(std::string_view control) override { return session_.visible(control); }
    std::string focusedControl() override { return session_.focused(); }
    bool holdsKeyboardFocus() override { return session_.holdsKeyboardFocus(); }
    WindowState windowState() override;
    int clientHeightTwips() override;
    bool indicatorVisible() override { return session_.indicator().visible(); }
    // A fixed answer and not a measurement: supports() refuses TextLayout, so a test should ask
    // there before relying on this.
    bool textFitsItsBox(std::string_view /*control*/) override { return false; }
    bool ended() override { return session_.ended(); }
    std::vector<ButtonEvent> buttonEvents() override;
    std::vector<Command> commands() override;

private:
    // The cast drops any part below a millisecond. An instant before the mark would come out
    // negative, which is why the event queries filter first.
    Ms sinceMark(toolkit::Instant at) const { return std::chrono::duration_cast<Ms>(at - mark_); }

    sim::SimSession session_;
    // Until mark() is called this is the clock's zero, so times count from there and nothing after
    // it is filtered out.
    toolkit::Instant mark_{};
};

} // namespace tavrel::conformance
