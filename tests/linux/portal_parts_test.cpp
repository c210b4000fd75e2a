// The parts of the portal desktop that need no bus: the shortcut's key state as the poll reads it, the
// key map's F9 once the shortcut is no longer the key, and the restore token's file.
#include "platform/linux/portal/key_map_hand_over.h"
#include "platform/linux/portal/restore_token_store.h"
#include "platform/linux/portal/shortcut_key_state.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavrel::linuxqt {
namespace {

TEST(ShortcutKeyState, beforeAnyRelease_aPressCountsForOnePollOnly) {
    ShortcutKeyState key;
    EXPECT_FALSE(key.poll());
    key.activated();
    EXPECT_TRUE(key.poll());
    EXPECT_FALSE(key.poll());
    EXPECT_FALSE(key.poll());
    key.activated();
    EXPECT_TRUE(key.poll());
}

TEST(ShortcutKeyState, onceReleasesCome_heldIsDownAtEveryPoll_tapBetweenPollsIsNotSeen) {
    ShortcutKeyState key;
    key.activated();
    key.deactivated();
    EXPECT_FALSE(key.poll()); // down and up between two polls
    key.activated();
    EXPECT_TRUE(key.poll());
    EXPECT_TRUE(key.poll());
    EXPECT_TRUE(key.poll());
    key.deactivated();
    EXPECT_FALSE(key.poll());
    key.activated();
    key.reset(); // the session ended while the key was down
    EXPECT_FALSE(key.poll());
}

// Each poll in turn: whether the shortcut was the key at it, whether the key map showed F9 down, and
// whether the key map's F9 counted as down.
struct KeyMapPoll {
    bool shortcutIsTheKey;
    bool keyMapDown;
    bool counts;
};

TEST(KeyMapHandOver, keyDownWhenTheShortcutStopsBeingTheKey_countsOnlyOnceSeenUp) {
    const struct {
        const char* name;
        std::vector<KeyMapPoll> polls;
    } cases[] = {
        {"never a shortcut: down at every poll, as on X11",
         {{false, true, true}, {false, true, true}, {false, false, false}}},
        {"held over from the shortcut, then released and pressed again",
         {{true, true, false},
          {false, true, false},
          {false, true, false},
          {false, false, false},
          {false, true, true},
          {false, true, true}}},
        {"up at the hand-over, pressed after it",
         {{true, false, false}, {false, false, false}, {false, true, true}}},
        {"seen up once, then the shortcut is the key again and the key map holds F9 again",
         {{true, true, false},
          {false, false, false},
          {true, true, false},
          {false, true, false},
          {false, false, false},
          {false, true, true}}},
    };
    for (const auto& c : cases) {
        KeyMapHandOver keyMap;
        for (std::size_t i = 0; i < c.polls.size(); ++i) {
            const KeyMapPoll& poll = c.polls[i];
            bool counted = false;
            if (poll.shortcutIsTheKey) {
                keyMap.shortcutIsTheKey(); // the key map is not read at such a poll
            } else {
                counted = keyMap.counts(poll.keyMapDown);
            }
            EXPECT_EQ(counted, poll.counts) << c.name << ", poll " << i;
        }
    }
}

class RestoreTokenFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("tavrel-token-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

TEST_F(RestoreTokenFile, savedTokenReadsBack_fileAndFolderPrivate_noTemporaryLeft) {
    const RestoreTokenStore store(folder_ / "state" / "tavrel" / "token");
    EXPECT_FALSE(store.load());
    ASSERT_TRUE(store.save("abc-123"));
    ASSERT_TRUE(store.save("def-456"));
    EXPECT_EQ(store.load(), std::optional<std::string>("def-456"));
    struct stat info {};
    ASSERT_EQ(::stat(store.file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    ASSERT_EQ(::stat(store.file().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store.file().parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(RestoreTokenFile, damagedFileReadsAsNoToken_andIsReplacedByTheNextSave) {
    const RestoreTokenStore store(folder_ / "token");
    std::filesystem::create_directories(folder_);
    for (const std::string& damage :
         {std::string("with blank"), std::string(4000, 'x'), std::string("\xff\x01", 2), std::string()}) {
        std::ofstream(store.file(), std::ios::binary | std::ios::trunc) << damage;
        EXPECT_FALSE(store.load()) << damage.size();
    }
    EXPECT_FALSE(store.save("two words"));
    EXPECT_TRUE(store.save("good"));
    EXPECT_EQ(store.load(), std::optional<std::string>("good"));
}

TEST(RestoreTokenPlace, stateHomeFirst_thenHome_relativeStateHomeIgnored) {
    const std::string oldState = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_STATE_HOME", "/somewhere/state", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(RestoreTokenStore::fromEnvironment()->file(), "/somewhere/state/tavrel/remote-desktop-token");
    ::setenv("XDG_STATE_HOME", "relative", 1);
    EXPECT_EQ(RestoreTokenStore::fromEnvironment()->file(),
              "/home/someone/.local/state/tavrel/remote-desktop-token");
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv("HOME");
    EXPECT_FALSE(RestoreTokenStore::fromEnvironment());
    oldState.empty() ? ::unsetenv("XDG_STATE_HOME") : ::setenv("XDG_STATE_HOME", oldState.c_str(), 1);
    oldHome.empty() ? ::unsetenv("HOME") : ::setenv("HOME", oldHome.c_str(), 1);
}

} // namespace
} // namespace tavrel::linuxqt
