#pragma once
// A window of the test's own that keeps every button event it receives: where the program's clicks
// land when the pointer is over it.
#include <QMouseEvent>
#include <QWidget>

#include <vector>

namespace tavrel::linuxqt::testing {

class ButtonLog : public QWidget {
public:
    struct Entry {
        bool press;
        Qt::MouseButton button;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    std::vector<Entry> entries;

protected:
    void mousePressEvent(QMouseEvent* event) override { entries.push_back({true, event->button()}); }
    void mouseReleaseEvent(QMouseEvent* event) override { entries.push_back({false, event->button()}); }
};

} // namespace tavrel::linuxqt::testing
