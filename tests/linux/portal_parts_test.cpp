// The parts of the portal desktop that need no bus: the shortcut's key state as the poll reads it, the
// key map's F9 once the shortcut is no longer the key, which of the desktop's triggers is F9, what the
// registry's answers mean, the app id of the unit the desktop launched the program in, and the restore
// token's file.
#include "platform/linux/portal/app_id_registry.h"
#include "platform/linux/portal/global_shortcut_key.h"
#include "platform/linux/portal/key_map_hand_over.h"
#include "platform/linux/portal/launch_unit.h"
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

TEST(GlobalShortcutKey, triggerIsF9_whateverTheModifiers_anotherKeyOrNoneIsNot) {
    const struct {
        const char* trigger;
        bool f9;
    } cases[] = {
        {"F9", true},         {"f9", true},      {"Shift+F9", true}, {"Ctrl+Alt+F9", true}, {"F19", false},
        {"Shift+F10", false}, {"Meta+F", false}, {"", false},        {"F9+Shift", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GlobalShortcutKey::isF9Trigger(QString::fromUtf8(c.trigger)), c.f9) << c.trigger;
    }
}

TEST(AppIdRegistry, answersMean_namedNoPortalNoRegistryOrRefused) {
    using portal::Registration;
    const QString ownId = QStringLiteral("org.tavrel.Tavrel");
    const QString alreadyAssociated =
        QStringLiteral("Could not register app ID: Connection already associated with an application ID");
    const struct {
        const char* name;
        QString errorName;
        QString message;
        QString launchedAs;
        Registration meaning;
    } cases[] = {
        {"no error", {}, {}, {}, Registration::Named},
        {"no portal, none to start",
         QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
         {},
         {},
         Registration::NoPortal},
        {"the portal started for the call died",
         QStringLiteral("org.freedesktop.DBus.Error.Spawn.ChildExited"),
         {},
         {},
         Registration::NoPortal},
        {"the portal went during the call",
         QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
         {},
         {},
         Registration::NoPortal},
        {"a portal before the registry",
         QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
         {},
         {},
         Registration::NoRegistry},
        {"no desktop entry",
         QStringLiteral("org.freedesktop.portal.Error.Failed"),
         QStringLiteral("Could not register app ID: App info not found for 'org.tavrel.Tavrel'"),
         {},
         Registration::Refused},
        {"already associated, launched under our own entry",
         QStringLiteral("org.freedesktop.portal.Error.Failed"), alreadyAssociated, ownId,
         Registration::Named},
        {"already associated, launched under no entry",
         QStringLiteral("org.freedesktop.portal.Error.Failed"),
         alreadyAssociated,
         {},
         Registration::Refused},
        {"already associated, launched under another entry",
         QStringLiteral("org.freedesktop.portal.Error.Failed"), alreadyAssociated,
         QStringLiteral("org.gnome.Terminal"), Registration::Refused},
    };
    for (const auto& c : cases) {
        const portal::RegistryAnswer answer = portal::registryAnswer(c.errorName, c.message, c.launchedAs);
        EXPECT_EQ(answer.registration, c.meaning) << c.name;
        // A refusal is said, with the portal's own words; nothing else is.
        const QString notice = portal::refusalNotice(answer);
        EXPECT_EQ(!notice.isEmpty(), c.meaning == Registration::Refused) << c.name;
        EXPECT_TRUE(notice.isEmpty() || notice.contains(c.message)) << c.name;
    }
}

TEST(LaunchUnit, appIdOfTheUnitTheDesktopLaunchedTheProgramIn) {
    const struct {
        const char* cgroup;
        const char* appId;
    } cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-gnome-org.tavrel.Tavrel-4242.scope\n",
         "org.tavrel.Tavrel"},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.tavrel.Tavrel@7f3a9c.service\n",
         "org.tavrel.Tavrel"},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.tavrel.Tavrel-4242.scope\n",
         "org.tavrel.Tavrel"},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-gnome-org.example\\x2dtool-9.scope\n",
         "org.example-tool"},
        // A terminal's own scope: the program run from it is the terminal's.
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Terminal-77.scope\n",
         "org.gnome.Terminal"},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", ""},
        {"0::/user.slice/user-1000.slice/user@1000.service/session.slice/dbus.service\n", ""},
        {"0::/\n", ""},
        {"", ""},
        // A system that mounts the older hierarchies beside the unified one names the unit in systemd's own.
        {"9:name=systemd:/user.slice/user-0.slice/user@0.service/app.slice/"
         "app-gnome-org.tavrel.Tavrel-1.scope\n"
         "4:memory:/\n0::/\n",
         "org.tavrel.Tavrel"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launchAppId(c.cgroup), c.appId) << c.cgroup;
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
