// How soon a button call is on the session bus's socket, in the three shapes a program on QtDBus can
// give it, on a private bus daemon of its own: each timer tick sends a press, and the press's reply a
// release, as the portal's clicks go.
//
//   libdbus, caller's thread   the press written by libdbus on the timer's thread, on QtDBus's own
//                              connection (QDBusConnection::internalPointer()); the release written from
//                              the reply's notification on QtDBus's thread, no hop
//   QtDBus, after a hop        the press handed to a sender thread through a condition variable, which
//                              calls QtDBus blocking and waits for the reply before the release (the
//                              program's shape before): QtDBus writes on its own thread, a second hop
//   QtDBus async               the press sent with asyncCall from the timer's thread (QtDBus hops to its
//                              own thread to write it), the release from the reply's watcher
//
// "On the socket" is the moment the message's bytes were handed to the kernel: this program stands in
// for the C library's send(), sendmsg(), write() and writev() and stamps the first write to the bus's
// socket after the stamp was asked for; "reply read" likewise the first read after the press went. Also
// counted: how many presses were written on the timer's own thread, and every warning Qt printed (a call
// into QtDBus's watches or timers from a wrong thread would print one).
//
//   tavrel_bench_dbus_write [--ticks N] [--interval-ms MS]
// prints one JSON object. It starts dbus-daemon with a configuration of its own and ends it by its id.
#include "tests/linux/private_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QTimer>

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

pid_t threadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// --- the stamps on the bus's socket -------------------------------------------------------------------

// What the next write (or read) to the bus's socket is stamped into.
struct Stamp {
    std::atomic<std::int64_t> at{0};
    std::atomic<pid_t> thread{0};
    Stamp* thenRead = nullptr; // stamped by the first read after this write (the press's reply)
};

std::atomic<int> busSocket{-1};
std::atomic<Stamp*> nextWrite{nullptr};
std::atomic<Stamp*> nextRead{nullptr};

void stamp(std::atomic<Stamp*>& next, int fd, ssize_t done) {
    if (done <= 0 || fd != busSocket.load(std::memory_order_relaxed)) {
        return;
    }
    if (Stamp* into = next.exchange(nullptr)) {
        into->at.store(nowNs());
        into->thread.store(threadId());
        if (into->thenRead != nullptr) {
            nextRead.store(into->thenRead);
        }
    }
}

template <typename Function> Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The C library's calls, stood in for in this program only: each passes straight on to the real one.
extern "C" {
ssize_t send(int fd, const void* data, size_t size, int flags) {
    static const auto next = real<ssize_t (*)(int, const void*, size_t, int)>("send");
    const ssize_t done = next(fd, data, size, flags);
    stamp(nextWrite, fd, done);
    return done;
}
ssize_t sendmsg(int fd, const struct msghdr* message, int flags) {
    static const auto next = real<ssize_t (*)(int, const struct msghdr*, int)>("sendmsg");
    const ssize_t done = next(fd, message, flags);
    stamp(nextWrite, fd, done);
    return done;
}
ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    const ssize_t done = next(fd, data, size);
    stamp(nextWrite, fd, done);
    return done;
}
ssize_t writev(int fd, const struct iovec* parts, int count) {
    static const auto next = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    const ssize_t done = next(fd, parts, count);
    stamp(nextWrite, fd, done);
    return done;
}
ssize_t recv(int fd, void* data, size_t size, int flags) {
    static const auto next = real<ssize_t (*)(int, void*, size_t, int)>("recv");
    const ssize_t done = next(fd, data, size, flags);
    stamp(nextRead, fd, done);
    return done;
}
ssize_t recvmsg(int fd, struct msghdr* message, int flags) {
    static const auto next = real<ssize_t (*)(int, struct msghdr*, int)>("recvmsg");
    const ssize_t done = next(fd, message, flags);
    stamp(nextRead, fd, done);
    return done;
}
ssize_t read(int fd, void* data, size_t size) {
    static const auto next = real<ssize_t (*)(int, void*, size_t)>("read");
    const ssize_t done = next(fd, data, size);
    stamp(nextRead, fd, done);
    return done;
}
}

namespace {

// --- a private bus with an answering peer ---------------------------------------------------------------

const char* const echoName = "org.tavrel.bench.Echo";
const char* const echoPath = "/org/tavrel/bench/Echo";
const char* const echoInterface = "org.tavrel.bench.Echo";

// Answers every call at once, from a thread and a libdbus connection of its own.
class Echo {
public:
    explicit Echo(const std::string& address) {
        DBusError error = DBUS_ERROR_INIT;
        connection_ = dbus_connection_open_private(address.c_str(), &error);
        if (connection_ == nullptr || !dbus_bus_register(connection_, &error) ||
            dbus_bus_request_name(connection_, echoName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
                DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
            std::fprintf(stderr, "dbus_write_bench: the answering peer: %s\n", error.message);
            dbus_error_free(&error);
            return;
        }
        thread_ = std::jthread([this](const std::stop_token& stop) { serve(stop); });
    }
    ~Echo() {
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
        }
        if (connection_ != nullptr) {
            dbus_connection_close(connection_);
            dbus_connection_unref(connection_);
        }
    }
    Echo(const Echo&) = delete;
    Echo& operator=(const Echo&) = delete;

    bool ready() const { return thread_.joinable(); }

private:
    void serve(const std::stop_token& stop) {
        while (!stop.stop_requested() && dbus_connection_read_write(connection_, 50)) {
            while (DBusMessage* call = dbus_connection_pop_message(connection_)) {
                if (dbus_message_get_type(call) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
                    DBusMessage* reply = dbus_message_new_method_return(call);
                    dbus_connection_send(connection_, reply, nullptr);
                    dbus_message_unref(reply);
                }
                dbus_message_unref(call);
            }
        }
    }

    DBusConnection* connection_ = nullptr;
    std::jthread thread_;
};

// --- the call, as the portal's ----------------------------------------------------------------------

DBusMessage* buttonCall(bool pressed) {
    DBusMessage* call =
        dbus_message_new_method_call(echoName, echoPath, echoInterface, "NotifyPointerButton");
    DBusMessageIter arguments;
    DBusMessageIter options;
    const char* session = "/org/freedesktop/portal/desktop/session/1_42/tavrel_remote_session_1";
    const dbus_int32_t button = 0x110;
    const dbus_uint32_t state = pressed ? 1 : 0;
    dbus_message_iter_init_append(call, &arguments);
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_OBJECT_PATH, static_cast<const void*>(&session));
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &options);
    dbus_message_iter_close_container(&arguments, &options);
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_INT32, &button);
    dbus_message_iter_append_basic(&arguments, DBUS_TYPE_UINT32, &state);
    dbus_message_set_auto_start(call, FALSE);
    return call;
}

QDBusMessage qtButtonCall(bool pressed) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(echoName), QLatin1String(echoPath),
                                       QLatin1String(echoInterface), QStringLiteral("NotifyPointerButton"));
    call << QVariant::fromValue(QDBusObjectPath(
                QStringLiteral("/org/freedesktop/portal/desktop/session/1_42/tavrel_remote_session_1")))
         << QVariantMap{} << 0x110 << static_cast<unsigned>(pressed ? 1 : 0);
    call.setAutoStartService(false);
    return call;
}

// --- one tick's figures -------------------------------------------------------------------------------

struct Tick {
    std::int64_t fired = 0;
    pid_t timerThread = 0;
    Stamp press;
    Stamp reply;
    Stamp release;
    std::atomic<bool> pressAnswered{false}; // taken by whoever handles the answer first
    std::atomic<bool> done{false};
};

struct Figures {
    std::vector<double> pressMs;
    std::vector<double> releaseMs;
    int onTimerThread = 0;
    int ticks = 0;
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(std::lround(fraction * static_cast<double>(values.size() - 1)));
    return values[std::min(at, values.size() - 1)];
}

Figures figuresOf(const std::deque<Tick>& ticks) {
    Figures figures;
    for (const Tick& tick : ticks) {
        if (!tick.done.load()) {
            continue;
        }
        ++figures.ticks;
        figures.pressMs.push_back(static_cast<double>(tick.press.at.load() - tick.fired) / 1e6);
        figures.releaseMs.push_back(static_cast<double>(tick.release.at.load() - tick.reply.at.load()) / 1e6);
        figures.onTimerThread += tick.press.thread.load() == tick.timerThread ? 1 : 0;
    }
    return figures;
}

// --- the three shapes ---------------------------------------------------------------------------------

int skippedTicks = 0;

// Runs `tick` on the main thread every interval, `count` times, then waits for the last to finish.
void runTicks(int count, int intervalMs, std::deque<Tick>& ticks, const std::function<void(Tick&)>& tick) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(intervalMs);
    int left = count;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!ticks.empty() && !ticks.back().done.load()) {
            ++skippedTicks; // the last tick's calls are still out: its stamps would be mixed with these
            return;
        }
        if (left-- == 0) {
            timer.stop();
            QTimer::singleShot(500, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
            return;
        }
        Tick& next = ticks.emplace_back();
        next.press.thenRead = &next.reply;
        next.fired = nowNs();
        next.timerThread = threadId();
        tick(next);
    });
    timer.start();
    QCoreApplication::exec();
}

void sendWithLibdbus(DBusConnection* connection, Tick& tick, bool pressed);

DBusConnection* libdbusConnection = nullptr; // set while the libdbus shape runs

// The answers' notifications, on QtDBus's thread, or on the sender's when the answer came before the
// notification was set: whichever comes first handles it. The press's answer sends the release at once.
void releaseAnswered(DBusPendingCall* /*pending*/, void* data) {
    static_cast<Tick*>(data)->done.store(true);
}

void pressAnswered(DBusPendingCall* /*pending*/, void* data) {
    auto* tick = static_cast<Tick*>(data);
    if (!tick->pressAnswered.exchange(true)) {
        sendWithLibdbus(libdbusConnection, *tick, false);
    }
}

void sendWithLibdbus(DBusConnection* connection, Tick& tick, bool pressed) {
    DBusMessage* call = buttonCall(pressed);
    nextWrite.store(pressed ? &tick.press : &tick.release);
    DBusPendingCall* pending = nullptr;
    const bool sent = dbus_connection_send_with_reply(connection, call, &pending, DBUS_TIMEOUT_INFINITE);
    dbus_message_unref(call);
    if (!sent || pending == nullptr) {
        std::fputs("dbus_write_bench: a call could not be sent\n", stderr);
        return;
    }
    dbus_pending_call_set_notify(pending, pressed ? pressAnswered : releaseAnswered, &tick, nullptr);
    if (dbus_pending_call_get_completed(pending)) {
        // Answered before the notification was set: it may never come.
        (pressed ? pressAnswered : releaseAnswered)(pending, &tick);
    }
    dbus_pending_call_unref(pending);
}

Figures libdbusOnTheCallersThread(const QDBusConnection& bus, int count, int intervalMs) {
    std::deque<Tick> ticks;
    libdbusConnection = static_cast<DBusConnection*>(bus.internalPointer());
    runTicks(count, intervalMs, ticks, [](Tick& tick) { sendWithLibdbus(libdbusConnection, tick, true); });
    libdbusConnection = nullptr;
    return figuresOf(ticks);
}

Figures qtAfterAHop(const QDBusConnection& bus, int count, int intervalMs) {
    std::deque<Tick> ticks;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::deque<Tick*> queue;
    std::jthread sender([&](const std::stop_token& stop) {
        while (true) {
            Tick* tick = nullptr;
            {
                std::unique_lock lock(mutex);
                if (!wake.wait(lock, stop, [&] { return !queue.empty(); })) {
                    return;
                }
                tick = queue.front();
                queue.pop_front();
            }
            bus.call(qtButtonCall(true), QDBus::Block, 2000);
            nextWrite.store(&tick->release);
            bus.call(qtButtonCall(false), QDBus::Block, 2000);
            tick->done.store(true);
        }
    });
    runTicks(count, intervalMs, ticks, [&](Tick& tick) {
        nextWrite.store(&tick.press);
        {
            const std::lock_guard lock(mutex);
            queue.push_back(&tick);
        }
        wake.notify_one();
    });
    sender.request_stop();
    sender.join();
    return figuresOf(ticks);
}

Figures qtAsync(const QDBusConnection& bus, int count, int intervalMs) {
    std::deque<Tick> ticks;
    runTicks(count, intervalMs, ticks, [&](Tick& tick) {
        nextWrite.store(&tick.press);
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(qtButtonCall(true), 2000));
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, [&bus, &tick](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                nextWrite.store(&tick.release);
                auto* second = new QDBusPendingCallWatcher(bus.asyncCall(qtButtonCall(false), 2000));
                QObject::connect(second, &QDBusPendingCallWatcher::finished,
                                 [&tick](QDBusPendingCallWatcher* v) {
                                     v->deleteLater();
                                     tick.done.store(true);
                                 });
            });
    });
    return figuresOf(ticks);
}

int qtWarnings = 0;

void countWarnings(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        ++qtWarnings;
        std::fprintf(stderr, "dbus_write_bench: Qt said: %s\n", qPrintable(message));
    }
}

void print(const char* name, const Figures& figures, bool last) {
    std::printf("  \"%s\": {\"ticks\": %d, \"press_on_timer_thread\": %d, \"press_p50_ms\": %.4f, "
                "\"press_p99_ms\": %.4f, \"press_max_ms\": %.4f, \"release_p50_ms\": %.4f, "
                "\"release_p99_ms\": %.4f, \"release_max_ms\": %.4f}%s\n",
                name, figures.ticks, figures.onTimerThread, percentile(figures.pressMs, 0.5),
                percentile(figures.pressMs, 0.99), percentile(figures.pressMs, 1.0),
                percentile(figures.releaseMs, 0.5), percentile(figures.releaseMs, 0.99),
                percentile(figures.releaseMs, 1.0), last ? "" : ",");
}

} // namespace

int main(int argc, char** argv) {
    int count = 600;
    int intervalMs = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--ticks") == 0) {
            count = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--interval-ms") == 0) {
            intervalMs = std::atoi(argv[i + 1]);
        }
    }
    qInstallMessageHandler(countWarnings);
    QCoreApplication qt(argc, argv);
    const tavrel::linuxqt::testing::PrivateBus privateBus;
    if (privateBus.address().empty()) {
        std::fputs("dbus_write_bench: no private dbus-daemon\n", stderr);
        return 1;
    }
    const Echo echo(privateBus.address());
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(privateBus.address()),
                                                        QStringLiteral("tavrel-bench"));
    if (!echo.ready() || !bus.isConnected()) {
        std::fputs("dbus_write_bench: not connected\n", stderr);
        return 1;
    }
    int fd = -1;
    dbus_connection_get_socket(static_cast<DBusConnection*>(bus.internalPointer()), &fd);
    busSocket.store(fd);

    const Figures libdbus = libdbusOnTheCallersThread(bus, count, intervalMs);
    const Figures hop = qtAfterAHop(bus, count, intervalMs);
    const Figures async = qtAsync(bus, count, intervalMs);
    int major = 0;
    int minor = 0;
    int micro = 0;
    dbus_get_version(&major, &minor, &micro);
    std::printf("{\"qt\": \"%s\", \"libdbus\": \"%d.%d.%d\", \"ticks\": %d, \"interval_ms\": %d, "
                "\"qt_warnings\": %d, \"skipped_ticks\": %d, \"shapes\": {\n",
                qVersion(), major, minor, micro, count, intervalMs, qtWarnings, skippedTicks);
    print("libdbus, caller's thread", libdbus, false);
    print("QtDBus, after a hop", hop, false);
    print("QtDBus async", async, true);
    std::puts("}}");
    QDBusConnection::disconnectFromBus(QStringLiteral("tavrel-bench"));
    return 0;
}
