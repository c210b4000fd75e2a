#include "platform/linux/portal/global_shortcut_key.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QTimer>

#include <algorithm>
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

// Whether an answer's list of shortcuts holds ours (CreateSession's on desktops that bind there,
// BindShortcuts' elsewhere).
bool holdsOurs(const QVariantMap& results) {
    const QVariant value = results.value(QStringLiteral("shortcuts"));
    if (!value.canConvert<QDBusArgument>()) {
        return false;
    }
    const auto shortcuts = qdbus_cast<QList<Shortcut>>(value.value<QDBusArgument>());
    return std::any_of(shortcuts.begin(), shortcuts.end(),
                       [](const Shortcut& s) { return s.id == shortcutId; });
}

} // namespace

GlobalShortcutKey::GlobalShortcutKey(QDBusConnection bus)
    : bus_(bus), session_(std::move(bus), portal::globalShortcuts, "shortcut") {
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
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
            if (holdsOurs(results)) {
                bound_ = true;
                return;
            }
            bindUnlessBound();
        },
        [this](PortalSession::Ending ending) {
            end();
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
                bound({}, ending == PortalSession::Ending::Missing ? "it has no global-shortcuts portal"
                                                                   : "it refused the shortcut");
            }
        });
}

void GlobalShortcutKey::bindUnlessBound() {
    // Desktops remember the shortcuts a program had bound, and Plasma 6 opens its shortcut settings at
    // every BindShortcuts: the desktop is asked first, and only a shortcut it lacks is bound.
    session_.request("ListShortcuts", "list", {}, {}, [this](unsigned response, const QVariantMap& results) {
        if (response == portal::responseSuccess && holdsOurs(results)) {
            bound_ = true;
            return;
        }
        bind();
    });
}

void GlobalShortcutKey::bind() {
    session_.request("BindShortcuts", "bind", {wantedShortcuts(), QString()}, {},
                     [this](unsigned response, const QVariantMap& results) {
                         bound(results, response == portal::responseSuccess ? "it bound no shortcut"
                                                                            : "it refused the shortcut");
                     });
}

void GlobalShortcutKey::bound(const QVariantMap& results, const char* otherwise) {
    // The results are read whatever the response: GNOME 48 answers the user's Add with an error while
    // its results hold the shortcut it bound.
    if (holdsOurs(results)) {
        bound_ = true;
        return;
    }
    if (toldUnbound_) {
        return;
    }
    // Said once: F9 then works only the way it does on X11.
    toldUnbound_ = true;
    std::fprintf(
        stderr,
        "tavrel: the desktop binds no key to start and stop the clicks (%s); F9 works while a window "
        "of X11 or XWayland has the keyboard focus\n",
        otherwise);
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

void GlobalShortcutKey::end() {
    live_ = false;
    bound_ = false;
    keySignals_.reset();
    state_.reset();
}

void GlobalShortcutKey::askAgain() {
    end();
    session_.close();
    begin();
}

} // namespace tavrel::linuxqt
