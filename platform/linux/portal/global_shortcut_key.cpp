#include "platform/linux/portal/global_shortcut_key.h"

#include <QDBusArgument>
#include <QDBusMetaType>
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
    : bus_(bus), session_(std::move(bus), portal::globalShortcuts, "shortcut") {
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
}

bool GlobalShortcutKey::isF9Trigger(const QString& trigger) {
    // The key is the last part; modifiers before it do not change which key the key map shows down.
    const QString key = trigger.section(QLatin1Char('+'), -1).trimmed();
    return key.compare(QStringLiteral("F9"), Qt::CaseInsensitive) == 0;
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
                answered({}, ending == PortalSession::Ending::Missing ? "it has no global-shortcuts portal"
                                                                      : "it refused the shortcut");
            }
        });
}

void GlobalShortcutKey::listUnlessHeld(const QVariantMap& results) {
    if (const std::optional<QString> trigger = triggerOfOurs(results)) {
        held(*trigger);
        return;
    }
    // Desktops remember the shortcuts a program had bound, and Plasma 6 opens its shortcut settings at
    // every BindShortcuts: the desktop is asked first, and only a shortcut it lacks is bound.
    session_.request("ListShortcuts", "list", {}, {}, [this](unsigned response, const QVariantMap& listed) {
        if (const std::optional<QString> trigger =
                response == portal::responseSuccess ? triggerOfOurs(listed) : std::nullopt) {
            held(*trigger);
            return;
        }
        bind();
    });
}

void GlobalShortcutKey::bind() {
    session_.request("BindShortcuts", "bind", {wantedShortcuts(), QString()}, {},
                     [this](unsigned response, const QVariantMap& results) {
                         answered(results, response == portal::responseSuccess ? "it bound no shortcut"
                                                                               : "it refused the shortcut");
                     });
}

void GlobalShortcutKey::answered(const QVariantMap& results, const char* otherwise) {
    // The results are read whatever the response: GNOME 48 answers the user's Add with an error while
    // its results hold the shortcut it bound.
    if (const std::optional<QString> trigger = triggerOfOurs(results)) {
        held(*trigger);
        return;
    }
    say(QStringLiteral("tavrel: the desktop binds no key to start and stop the clicks (%1); F9 works while a "
                       "window of X11 or XWayland has the keyboard focus")
            .arg(QLatin1String(otherwise)));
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
    if (!live_ || !session_.isOpen() || arguments.size() < 2 ||
        arguments.at(0).value<QDBusObjectPath>() != session_.handle() ||
        arguments.at(1).toString() != shortcutId) {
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
    ++round_;
}

} // namespace tavrel::linuxqt
