#include "platform/linux/qt/option_button_accessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

#include <memory>

namespace tavrel::linuxqt {
namespace {

class OptionButtonAccessible : public QAccessibleWidget {
public:
    explicit OptionButtonAccessible(QAbstractButton& button)
        : QAccessibleWidget(&button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return button().text();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State shown = QAccessibleWidget::state();
        shown.checkable = true;
        shown.checked = button().isChecked();
        return shown;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            if (widget()->isEnabled()) {
                button().click(); // reported to the toolkit like the user's click
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton& button() const { return static_cast<QAbstractButton&>(*widget()); }
};

} // namespace

void describeAsOptionButton(QAbstractButton& button) {
    // Qt's cache takes the description and deletes it when the button goes; asked for the button, Qt
    // finds it there before making one of its own.
    QAccessible::registerAccessibleInterface(std::make_unique<OptionButtonAccessible>(button).release());
}

} // namespace tavrel::linuxqt
