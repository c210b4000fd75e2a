#include "platform/linux/portal/global_shortcut_key.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

namespace tavrel::linuxqt {
namespace {

const QString shortcutId = QStringLiteral("start-stop");
// A portal that failed to answer is asked again after this pause, at most this many times in a row: a
// desktop's portal backend that was just started again fails the first call before it is ready.
constexpr int triesAfterFailure = 3;
constexpr int pauseBeforeTryingAgainMs = 1000;

// One entry of a list of shortcuts: the shortcut's id and its properties, a(sa{sv}) on the bus.
struct Shortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace tavrel::linuxqt

Q_DECLARE_METATYPE(tavrel::linuxqt::Shortcut)

namespace tavrel::linuxqt {
namespace {

QVariant wantedShortcuts() {
    const QList<Shortcut> shortcuts{
        {shortcutId,
         {{QStringLiteral("description"), QStringLiteral("Start and stop the clicks")},
          {QStringLiteral("preferred_trigger"), QStringLiteral("F9")}}}};
    return QVariant::fromValue(shortcuts);
}

// The trigger of ours in an answer's list of shortcuts (CreateSession's on desktops that bind there,
// ListShortcuts' and BindShortcuts' elsewhere): nothing when it is not listed, empty when it is listed
// with no key. A desktop that lists it without describing its trigger is taken at its word that it
// holds the shortcut as asked, under F9.
std::optional<QString> triggerOfOurs(const QVariantMap& results) {
    const QVariant value = results.value(QStringLiteral("shortcuts"));
    if (!value.canConvert<QDBusArgument>()) {
        return std::nullopt;
    }
    for (const Shortcut& shortcut : qdbus_cast<QList<Shortcut>>(value.value<QDBusArgument>())) {
        if (shortcut.id == shortcutId) {
            const QVariant trigger = shortcut.properties.value(QStringLiteral("trigger_description"));
            return trigger.isValid() ? trigger.toString().trimmed() : QStringLiteral("F9");
        }
    }
    return std::nullopt;
}

} // namespace

GlobalShortcutKey::GlobalShortcutKey(QDBusConnection bus)
    : bus_(bus), session_(bus, portal::globalShortcuts, "shortcut"),
      second_(std::move(bus), portal::globalShortcuts, "shortcut_second") {
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
}

bool GlobalShortcutKey::isF9Trigger(const QString& trigger) {
    // The description is for people: "F9" (KDE), "Press F9" (GNOME 48), a modifier or two before the key.
    // The key is its last word; modifiers do not change which key the key map shows down.
    static const QRegularExpression lastWord(QStringLiteral("([^\\s+]+)\\s*$"));
    const QRegularExpressionMatch key = lastWord.match(trigger);
    return key.hasMatch() && key.captured(1).compare(QStringLiteral("F9"), Qt::CaseInsensitive) == 0;
}

void GlobalShortcutKey::begin() {
    ++round_;
    triesLeft_ = triesAfterFailure;
    ask();
}

void GlobalShortcutKey::ask() {
    // KDE Plasma 5.27 binds the shortcuts offered here and nowhere else (its BindShortcuts only opens the
    // system settings); other desktops bind them through BindShortcuts.
    session_.open(
        {{QStringLiteral("shortcuts"), wantedShortcuts()}},
        [this](unsigned, const QVariantMap& results) {
            live_ = true;
            // Subscribed before the shortcut is bound, so that no activation is missed. One relay for
            // both, so that a press and its release keep their order.
            keySignals_ = std::make_unique<DBusSignalRelay>(
                bus_, portal::service, portal::objectPath, portal::globalShortcuts,
                QStringList{QStringLiteral("Activated"), QStringLiteral("Deactivated")},
                [this](const QDBusMessage& signal) {
                    signalled(signal, signal.member() == QStringLiteral("Activated"));
                });
            listUnlessHeld(results);
        },
        [this](PortalSession::Ending ending) {
            lost();
            if (ending == PortalSession::Ending::Failed && triesLeft_ > 0) {
                --triesLeft_;
                session_.close();
                QTimer::singleShot(pauseBeforeTryingAgainMs, &context_, [this, round = round_] {
                    if (round == round_) {
                        ask();
                    }
                });
                return;
            }
            if (ending != PortalSession::Ending::Closed) {
                bindsNoKey(ending == PortalSession::Ending::Missing ? "it has no global-shortcuts portal"
                                                                    : "it refused the shortcut");
            }
        });
}

void GlobalShortcutKey::listUnlessHeld(const QVariantMap& created) {
    // Desktops remember the shortcuts a program had bound, and Plasma 6 opens its shortcut settings at
    // every BindShortcuts: the desktop is asked first, and only a shortcut it lacks is bound. KDE Plasma
    // 5.27 holds it from CreateSession on.
    session_.request("ListShortcuts", "list", {}, {},
                     [this, created](unsigned response, const QVariantMap& listed) {
                         if (const std::optional<QString> trigger =
                                 response == portal::responseSuccess ? triggerOfOurs(listed) : std::nullopt) {
                             held(*trigger);
                         } else if (const std::optional<QString> createdWith = triggerOfOurs(created)) {
                             held(*createdWith);
                         } else {
                             bind();
                         }
                     });
}

void GlobalShortcutKey::bind() {
    session_.request("BindShortcuts", "bind", {wantedShortcuts(), QString()}, {},
                     [this](unsigned response, const QVariantMap& results) {
                         // The results are read whatever the response: GNOME 48 answers the user's Add with
                         // an error while its results hold the shortcut it bound.
                         const std::optional<QString> bound = triggerOfOurs(results);
                         if (!bound) {
                             bindsNoKey(response == portal::responseSuccess ? "it bound no shortcut"
                                                                            : "it refused the shortcut");
                             return;
                         }
                         held(*bound);
                         checkBound();
                     });
}

void GlobalShortcutKey::checkBound() {
    // Plasma 6.3 answers a bind with the key asked for, and lists that key for the session that bound it,
    // even where another shortcut of its own holds the key and it gave this one none; a new session lists
    // what it really holds. The second session stays open with the first: GNOME 48 goes on signalling the
    // session that bound the shortcut, Plasma the newer one, and closing either ends Plasma's shortcut.
    second_.open(
        {},
        [this](unsigned, const QVariantMap&) {
            second_.request(
                "ListShortcuts", "list", {}, {}, [this](unsigned response, const QVariantMap& listed) {
                    const std::optional<QString> trigger =
                        response == portal::responseSuccess ? triggerOfOurs(listed) : std::nullopt;
                    if (trigger && live_ && trigger_ != trigger) {
                        held(*trigger);
                    }
                });
        },
        [](PortalSession::Ending) {}); // no word from a second session: the bind's word stands
}

void GlobalShortcutKey::held(const QString& trigger) {
    trigger_ = trigger;
    if (trigger.isEmpty()) {
        say(QStringLiteral(
            "tavrel: the desktop holds the shortcut to start and stop the clicks with no key (F9 "
            "is taken, or was cleared in its settings); F9 works while a window of X11 or "
            "XWayland has the keyboard focus"));
    } else if (!isF9Trigger(trigger)) {
        say(QStringLiteral(
                "tavrel: the desktop gave the shortcut to start and stop the clicks the key %1, not "
                "F9; %1 starts and stops them anywhere, F9 while a window of X11 or XWayland has "
                "the keyboard focus")
                .arg(trigger));
    } else {
        said_.clear(); // F9 as asked: a later change is said again
    }
}

void GlobalShortcutKey::bindsNoKey(const char* why) {
    say(QStringLiteral(
            "tavrel: the desktop binds no key to start and stop the clicks (%1); F9 works while a window "
            "of X11 or XWayland has the keyboard focus")
            .arg(QLatin1String(why)));
}

void GlobalShortcutKey::say(const QString& notice) {
    if (notice != said_) {
        said_ = notice;
        std::fprintf(stderr, "%s\n", qPrintable(notice));
    }
}

bool GlobalShortcutKey::poll() {
    // The key map tells the state at the moment of the poll; so do the signals that have come by now,
    // even those that came while a handler held up the event loop (the pause of a double click).
    if (keySignals_) {
        keySignals_->deliverWaiting();
    }
    return state_.poll();
}

void GlobalShortcutKey::signalled(const QDBusMessage& signal, bool activated) {
    const QList<QVariant> arguments = signal.arguments();
    if (!live_ || arguments.size() < 2 || arguments.at(1).toString() != shortcutId) {
        return;
    }
    // Either of the program's sessions: a desktop signals the one it chooses (above).
    const auto session = arguments.at(0).value<QDBusObjectPath>();
    if (!(session_.isOpen() && session == session_.handle()) &&
        !(second_.isOpen() && session == second_.handle())) {
        return;
    }
    if (activated) {
        state_.activated();
    } else {
        state_.deactivated();
    }
}

void GlobalShortcutKey::lost() {
    live_ = false;
    trigger_.reset();
    keySignals_.reset();
    state_.reset();
}

void GlobalShortcutKey::suspend() {
    lost();
    session_.close();
    second_.close();
    ++round_;
}

} // namespace tavrel::linuxqt
