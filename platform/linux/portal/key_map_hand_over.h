#pragma once
// F9 in the X11 key map once the desktop's shortcut is no longer the key (its portal left the bus, or
// the session ended). While the shortcut is the key the key map is not read, and it may show F9 down
// for a long while: GNOME 48 passes the shortcut's press to an XWayland window with the keyboard, and
// XWayland may keep the key down in its map long after the release, until its keyboard focus changes.
// A key that is down when the key map takes over was pressed while the shortcut took the presses: it
// counts only once it has been seen up, or a run started with F9 would stop itself when the portal
// went. A key pressed after the hand-over is down at every poll, as on X11.
namespace tavrel::linuxqt {

class KeyMapHandOver {
public:
    // This poll, the shortcut is the key: the key map's F9 does not count until it is next seen up.
    void shortcutIsTheKey() { heldOver_ = true; }

    // Whether the key map's F9, read at this poll, counts as down.
    bool counts(bool keyMapDown) {
        if (!keyMapDown) {
            heldOver_ = false;
        }
        return keyMapDown && !heldOver_;
    }

private:
    bool heldOver_ = false;
};

} // namespace tavrel::linuxqt
