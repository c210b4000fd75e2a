#include "platform/linux/portal/button_call.h"

#include "platform/linux/names/evdev_button.h"

#include <dbus/dbus.h>

#include <string_view>

namespace tavrel::linuxqt::portal {
namespace {

constexpr const char* service = "org.freedesktop.portal.Desktop";
constexpr const char* objectPath = "/org/freedesktop/portal/desktop";
constexpr const char* remoteDesktop = "org.freedesktop.portal.RemoteDesktop";

bool containsDisconnected(std::string_view text) {
    constexpr std::string_view word = "disconnected";
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < word.size() && same; ++i) {
            const char c = text[at + i];
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == word[i];
        }
        if (same) {
            return true;
        }
    }
    return false;
}

} // namespace

void MessageUnref::operator()(DBusMessage* message) const {
    dbus_message_unref(message);
}

Message notifyPointerButton(const std::string& session, toolkit::ButtonEvent button) {
    Message call(dbus_message_new_method_call(service, objectPath, remoteDesktop, "NotifyPointerButton"));
    if (!call) {
        return call;
    }
    const char* handle = session.c_str();
    const auto code = static_cast<dbus_int32_t>(linuxButtonCode(button.button));
    const dbus_uint32_t state = button.pressed ? 1 : 0;
    DBusMessageIter arguments;
    DBusMessageIter options;
    dbus_message_iter_init_append(call.get(), &arguments);
    const bool built = dbus_message_iter_append_basic(&arguments, DBUS_TYPE_OBJECT_PATH, &handle) &&
                       dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &options) &&
                       dbus_message_iter_close_container(&arguments, &options) &&
                       dbus_message_iter_append_basic(&arguments, DBUS_TYPE_INT32, &code) &&
                       dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UINT32, &state);
    if (!built) {
        return nullptr;
    }
    dbus_message_set_auto_start(call.get(), FALSE);
    return call;
}

bool neverReachedAPortal(DBusMessage& answer) {
    if (dbus_message_get_type(&answer) != DBUS_MESSAGE_TYPE_ERROR) {
        return false;
    }
    const std::string_view name =
        dbus_message_get_error_name(&answer) ? dbus_message_get_error_name(&answer) : "";
    if (name == DBUS_ERROR_SERVICE_UNKNOWN || name == DBUS_ERROR_NAME_HAS_NO_OWNER) {
        return true;
    }
    const char* text = nullptr;
    DBusMessageIter arguments;
    if (dbus_message_iter_init(&answer, &arguments) &&
        dbus_message_iter_get_arg_type(&arguments) == DBUS_TYPE_STRING) {
        dbus_message_iter_get_basic(&arguments, static_cast<void*>(&text));
    }
    return name == DBUS_ERROR_NO_REPLY && text != nullptr && containsDisconnected(text);
}

} // namespace tavrel::linuxqt::portal
