#pragma once
// Asks, without waiting, for the version of one portal interface: that it answers at all says the
// interface is there (the bus starts the portal if it is not running yet).
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>

#include <functional>
#include <memory>
#include <optional>

namespace tavrel::linuxqt::portal {

using VersionAnswer = std::function<void(std::optional<unsigned> version)>;

// The answer comes from the event loop while the returned watcher lives.
std::unique_ptr<QDBusPendingCallWatcher> askVersion(const QDBusConnection& bus, const QString& interface,
                                                    VersionAnswer answer);

} // namespace tavrel::linuxqt::portal
