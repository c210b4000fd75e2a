// wlrecorder: a window of the real-desktop tests that is a native program of the Wayland compositor it
// runs on. It writes one line per event it receives, flushed at once, with the compositor's time in ms:
//     press <button> <ms>        release <button> <ms>      (1 left, 2 middle, 3 right)
//     key <press|release> <name> <ms>                         (F9 and the like, by Qt's key name)
//     active <1|0>                                            (the window has the keyboard focus, or not)
//     size <width> <height>                                   (the window's size, each time it changes)
// Once its window is up it writes "ready". Usage: wlrecorder --out FILE [--maximized]
// Maximized, it has no decorations, so that it covers the whole screen, corners included.
// It runs until it is killed.
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

int buttonNumber(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 0;
    }
}

class RecordingWindow : public QWidget {
public:
    explicit RecordingWindow(std::FILE* out) : out_(out) {
        setWindowTitle(QStringLiteral("wlrecorder"));
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(400, 300);
    }

    void say(const char* format, auto... values) {
        std::fprintf(out_, format, values...);
        std::fputc('\n', out_);
        std::fflush(out_);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override { button("press", *event); }
    void mouseReleaseEvent(QMouseEvent* event) override { button("release", *event); }
    // A second press soon after the first comes as a double click; it is still one press here.
    void mouseDoubleClickEvent(QMouseEvent* event) override { button("press", *event); }
    void keyPressEvent(QKeyEvent* event) override { key("press", *event); }
    void keyReleaseEvent(QKeyEvent* event) override { key("release", *event); }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        say("size %d %d", width(), height());
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::ActivationChange) {
            say("active %d", isActiveWindow() ? 1 : 0);
        }
    }

private:
    void button(const char* what, const QMouseEvent& event) {
        say("%s %d %llu", what, buttonNumber(event.button()),
            static_cast<unsigned long long>(event.timestamp()));
    }
    void key(const char* what, const QKeyEvent& event) {
        if (event.isAutoRepeat()) {
            return;
        }
        const QByteArray name = QKeySequence(event.key()).toString().toUtf8();
        say("key %s %s %llu", what, name.constData(), static_cast<unsigned long long>(event.timestamp()));
    }

    std::FILE* out_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* outPath = nullptr;
    bool maximized = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            outPath = argv[++i];
        } else if (std::strcmp(argv[i], "--maximized") == 0) {
            maximized = true;
        }
    }
    if (outPath == nullptr) {
        std::fputs("usage: wlrecorder --out FILE [--maximized]\n", stderr);
        return 2;
    }
    File out(std::fopen(outPath, "w"));
    if (!out) {
        std::perror(outPath);
        return 2;
    }
    RecordingWindow window(out.get());
    if (maximized) {
        // Without decorations of its own, so that the window's content reaches the screen's corners.
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.showMaximized();
    } else {
        window.show();
    }
    window.say("ready %s", QGuiApplication::platformName().toUtf8().constData());
    return QApplication::exec();
}
