// Baseline for the idle and start-up benchmarks: the same toolkit's bare window (Qt Widgets on X11),
// with the two timers an idle Tavrel keeps: a 100 ms key poll and a 500 ms picture swap.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <X11/Xlib.h>

#include <memory>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "xcb" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        return 1;
    }

    QWidget window;
    window.setWindowTitle("bare window");
    window.setFixedSize(371, 161);
    // One line of text, as any real window shows: drawing text is what loads the fonts.
    QLabel text(QStringLiteral("Start/Stop Hot Key: F9"), &window);
    text.move(16, 100);
    QLabel picture(&window);
    QPixmap frames[2] = {QPixmap(20, 20), QPixmap(20, 20)};
    frames[0].fill(Qt::green);
    frames[1].fill(Qt::darkGray);
    picture.setPixmap(frames[0]);

    QTimer keyPoll;
    keyPoll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&keyPoll, &QTimer::timeout, [&] {
        char keys[32];
        XQueryKeymap(display.get(), keys);
    });
    keyPoll.start(100);

    int frame = 0;
    QTimer swap;
    QObject::connect(&swap, &QTimer::timeout, [&] {
        frame = 1 - frame;
        picture.setPixmap(frames[frame]);
    });
    swap.start(500);

    window.show();
    return QApplication::exec();
}
