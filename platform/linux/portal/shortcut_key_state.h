#pragma once
// The state of the start/stop key as a desktop's global shortcut reports it: down from Activated to
// Deactivated, read by the 100 ms poll exactly as the key map is read. The portal's documentation
// promises a Deactivated for the shortcut's end but not every desktop sends one; until this desktop has
// sent its first Deactivated the release cannot be known, so a press then counts as down for the one
// poll that sees it. A press and release that both fall between two polls are not seen, as with the key.
namespace tavrel::linuxqt {

class ShortcutKeyState {
public:
    void activated() {
        down_ = true;
        seenByPoll_ = false;
    }
    void deactivated() {
        down_ = false;
        releasesKnown_ = true;
    }
    // The session ended: nothing can release the key any more.
    void reset() { down_ = false; }

    // Whether the key is down at this poll.
    bool poll() {
        if (!down_ || (seenByPoll_ && !releasesKnown_)) {
            return false;
        }
        seenByPoll_ = true;
        return true;
    }

private:
    bool down_ = false;
    bool seenByPoll_ = false;
    bool releasesKnown_ = false;
};

} // namespace tavrel::linuxqt
