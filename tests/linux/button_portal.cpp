#include "tests/linux/button_portal.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdio>

namespace tavrel::linuxqt::testing {

ButtonPortal::ButtonPortal(const std::string& address) {
    DBusError error = DBUS_ERROR_INIT;
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    if (connection == nullptr || !dbus_bus_register(connection, &error) ||
        dbus_bus_request_name(connection, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                              &error) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        std::fprintf(stderr, "button portal: %s\n", error.message != nullptr ? error.message : "no bus");
        dbus_error_free(&error);
        if (connection != nullptr) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
        return;
    }
    connection_ = connection;
    thread_ = std::jthread([this](const std::stop_token& stop) { serve(stop); });
}

ButtonPortal::~ButtonPortal() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    for (const Pending& pending : pending_) {
        dbus_message_unref(static_cast<DBusMessage*>(pending.call));
    }
    if (connection_ != nullptr) {
        if (!left_) {
            dbus_connection_close(connection_);
        }
        dbus_connection_unref(connection_);
    }
}

void ButtonPortal::answer(Answers answers) {
    const std::lock_guard lock(mutex_);
    answers_ = answers;
}

void ButtonPortal::leave() {
    const std::lock_guard lock(mutex_);
    if (!left_ && connection_ != nullptr) {
        left_ = true;
        dbus_connection_close(connection_);
    }
}

std::vector<ButtonPortal::Call> ButtonPortal::received() const {
    const std::lock_guard lock(mutex_);
    return received_;
}

std::vector<ButtonPortal::Call> ButtonPortal::handled() const {
    const std::lock_guard lock(mutex_);
    return handled_;
}

void ButtonPortal::serve(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        {
            const std::lock_guard lock(mutex_);
            if (left_) {
                return;
            }
        }
        if (!dbus_connection_read_write(connection_, 1)) {
            return;
        }
        while (DBusMessage* message = dbus_connection_pop_message(connection_)) {
            if (!dbus_message_is_method_call(message, "org.freedesktop.portal.RemoteDesktop",
                                             "NotifyPointerButton")) {
                dbus_message_unref(message);
                continue;
            }
            DBusMessageIter arguments;
            dbus_int32_t button = 0;
            dbus_uint32_t state = 0;
            dbus_message_iter_init(message, &arguments);
            dbus_message_iter_next(&arguments); // the session
            dbus_message_iter_next(&arguments); // the options
            dbus_message_iter_get_basic(&arguments, &button);
            dbus_message_iter_next(&arguments);
            dbus_message_iter_get_basic(&arguments, &state);
            const std::lock_guard lock(mutex_);
            const Call seen{.button = button, .pressed = state == 1, .received = Clock::now(), .handled = {}};
            received_.push_back(seen);
            const auto delay = seen.pressed ? answers_.pressDelay : answers_.releaseDelay;
            pending_.push_back({.call = message,
                                .seen = seen,
                                .answerAt = seen.received + delay,
                                .never = answers_.keepBack,
                                .error = answers_.failWithError});
        }
        answerDue();
    }
}

void ButtonPortal::answerDue() {
    const std::lock_guard lock(mutex_);
    // The calls whose time has come reach the backend in the order of their times, not of their arrival.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.answerAt < b.answerAt; });
    const Clock::time_point now = Clock::now();
    auto due = pending_.begin();
    while (due != pending_.end() && due->answerAt <= now) {
        if (due->never) {
            ++due;
            continue;
        }
        auto* call = static_cast<DBusMessage*>(due->call);
        DBusMessage* answer =
            due->error ? dbus_message_new_error(call, "org.freedesktop.portal.Error.NotAllowed", "refused")
                       : dbus_message_new_method_return(call);
        dbus_connection_send(connection_, answer, nullptr);
        dbus_message_unref(answer);
        dbus_message_unref(call);
        due->seen.handled = now;
        handled_.push_back(due->seen);
        due = pending_.erase(due);
    }
    dbus_connection_flush(connection_);
}

} // namespace tavrel::linuxqt::testing
