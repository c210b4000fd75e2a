#include "platform/linux/qt/control_peers.h"

#include "platform/linux/qt/appearance.h"
#include "platform/linux/qt/control_widgets.h"
#include "platform/linux/qt/option_button_accessible.h"
#include "toolkit/accessible_name.h"
#include "toolkit/controls.h"
#include "toolkit/form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <limits>

namespace tavrel::linuxqt {

using namespace tavrel::toolkit;

void WidgetPeer::showEnabled(bool enabled) {
    if (!widget_) {
        return;
    }
    if (!enabled && widget_->window()->focusWidget() == widget_) {
        // Qt would pass the focus of a control it disables to the next one, where the keys the user
        // types would act (Space on "Stop after"); the toolkit keeps it here, and no control takes the
        // keys until this one is enabled again, as on Windows.
        widget_->clearFocus();
    }
    {
        const QSignalBlocker quiet(widget_.data());
        widget_->setEnabled(enabled);
    }
    // The control the toolkit kept the focus on gets Qt's back with its enabling (a run that stops on
    // its first tick re-enables the box before any window event could square the two).
    if (enabled && control_.form().focused() == &control_ && control_.acceptsUser() && !widget_->hasFocus()) {
        takeFocus();
    }
}

void WidgetPeer::showVisible(bool visible) {
    if (widget_) {
        widget_->setVisible(visible);
    }
}

void WidgetPeer::takeFocus() {
    if (widget_) {
        widget_->setFocus(Qt::OtherFocusReason);
    }
}

namespace {

QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// --- one peer per kind ------------------------------------------------------------------------------

class LabelPeer : public WidgetPeer {
public:
    LabelPeer(QLabel& label, const Control& control, bool autoSize)
        : WidgetPeer(label, control), label_(&label), autoSize_(autoSize) {}
    void showCaption(std::string_view caption) override {
        if (label_) {
            label_->setText(qtText(caption));
            if (autoSize_) {
                label_->resize(label_->sizeHint());
            }
        }
    }

private:
    QPointer<QLabel> label_;
    bool autoSize_;
};

class TextBoxPeer : public WidgetPeer {
public:
    TextBoxPeer(QLineEdit& edit, const Control& control) : WidgetPeer(edit, control), edit_(&edit) {}
    void showCaption(std::string_view text) override {
        const QString shown = qtText(text);
        if (edit_ && edit_->text() != shown) {
            const QSignalBlocker quiet(edit_.data());
            edit_->setText(shown);
        }
    }

private:
    QPointer<QLineEdit> edit_;
};

class ComboBoxPeer : public WidgetPeer {
public:
    ComboBoxPeer(QComboBox& combo, const Control& control) : WidgetPeer(combo, control), combo_(&combo) {}
    void showListIndex(int index) override {
        if (combo_) {
            const QSignalBlocker quiet(combo_.data());
            combo_->setCurrentIndex(index);
        }
    }

private:
    QPointer<QComboBox> combo_;
};

class ButtonPeer : public WidgetPeer {
public:
    ButtonPeer(QAbstractButton& button, const Control& control)
        : WidgetPeer(button, control), button_(&button) {}
    void showCaption(std::string_view caption) override {
        if (button_) {
            button_->setText(qtText(caption));
        }
    }
    void showValue(int value) override {
        if (button_) {
            const QSignalBlocker quiet(button_.data());
            button_->setChecked(value != 0);
        }
    }

private:
    QPointer<QAbstractButton> button_;
};

class FramePeer : public WidgetPeer {
public:
    FramePeer(QGroupBox& box, const Control& control) : WidgetPeer(box, control), box_(&box) {}
    void showCaption(std::string_view caption) override {
        if (box_) {
            box_->setTitle(qtText(caption));
        }
    }

private:
    QPointer<QGroupBox> box_;
};

// --- making them ----------------------------------------------------------------------------------

// A widget made inside its container, which owns it from then on (Qt deletes children with their parent).
template <typename Widget, typename... Args> Widget* childOf(QWidget& container, Args&&... args) {
    return std::make_unique<Widget>(std::forward<Args>(args)..., &container).release();
}

void place(QWidget& widget, const ControlRow& row, const Font& defaultFont) {
    widget.setGeometry(pixelRect(row));
    widget.setFont(qtFont(row.font.value_or(defaultFont)));
}

// A label's Click comes from the pointer's press and release on it, which the toolkit takes at the window.
std::unique_ptr<WidgetPeer> makeLabel(const Label& label, QWidget& container) {
    const ControlRow& row = label.row();
    auto* widget = childOf<QLabel>(container);
    place(*widget, row, Font{});
    widget->setTextFormat(Qt::PlainText);
    widget->setAlignment(Qt::AlignTop | (row.alignRight ? Qt::AlignRight : Qt::AlignLeft));
    // A label that does not size itself breaks a long caption at blanks to fit its box.
    widget->setWordWrap(!row.autoSize);
    // A label with no colour of its own shows its container's background, as the native toolkit's
    // labels do: filling it with the window's colour would draw a box over a frame's lighter panel.
    widget->setAutoFillBackground(row.backColor.has_value() && !row.transparent);
    if (row.backColor) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, qtColor(*row.backColor));
        widget->setPalette(palette);
    }
    if (row.foreColor) {
        applyForeColor(*widget, QPalette::WindowText, *row.foreColor);
    }
    return std::make_unique<LabelPeer>(*widget, label, row.autoSize);
}

std::unique_ptr<WidgetPeer> makeTextBox(TextBox& box, QWidget& container, ToolkitDriver& driver) {
    auto* edit = childOf<QLineEdit>(container);
    place(*edit, box.row(), Font{});
    // A text box has no length limit; Qt's line edit would cut a longer paste at 32767 characters.
    edit->setMaxLength(std::numeric_limits<int>::max());
    // Opaque: the caret's blink then repaints the box alone, not the frame behind it, twice a second.
    edit->setAutoFillBackground(true);
    edit->setText(qtText(box.row().caption));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&driver, &box, edit](const QString& text) {
        driver.report([&box, &text] { box.userReplaceText(text.toStdString()); });
        // A refused edit (the focus could not come here) leaves the toolkit's text on screen.
        const QString kept = QString::fromStdString(box.Text());
        if (edit->text() != kept) {
            const QSignalBlocker quiet(edit);
            edit->setText(kept);
        }
    });
    return std::make_unique<TextBoxPeer>(*edit, box);
}

std::unique_ptr<WidgetPeer> makeComboBox(ComboBox& list, QWidget& container, ToolkitDriver& driver) {
    auto* combo = childOf<QComboBox>(container);
    place(*combo, list.row(), Font{});
    combo->setEditable(false); // pick-only: the user cannot type
    for (std::string_view item : list.row().items) {
        combo->addItem(qtText(item));
    }
    combo->setCurrentIndex(-1);
    QObject::connect(combo, &QComboBox::activated, combo, [&driver, &list, combo](int index) {
        driver.report([&list, index] { list.userPick(index); });
        if (combo->currentIndex() != list.ListIndex()) {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(list.ListIndex());
        }
    });
    return std::make_unique<ComboBoxPeer>(*combo, list);
}

std::unique_ptr<WidgetPeer> makeCommandButton(CommandButton& button, QWidget& container,
                                              ToolkitDriver& driver) {
    auto* push = childOf<QPushButton>(container, qtText(button.row().caption));
    place(*push, button.row(), Font{});
    // Enter typed in a box presses neither button.
    push->setAutoDefault(false);
    push->setDefault(false);
    QObject::connect(push, &QPushButton::clicked, push,
                     [&driver, &button] { driver.report([&button] { button.userClick(); }); });
    return std::make_unique<ButtonPeer>(*push, button);
}

template <typename Widget, typename Control>
std::unique_ptr<WidgetPeer> makeCheckable(Control& control, QWidget& container, ToolkitDriver& driver) {
    auto* check = childOf<Widget>(container, qtText(control.row().caption));
    place(*check, control.row(), Font{});
    check->setAutoExclusive(false); // the toolkit clears the other option buttons of the frame
    if (control.row().foreColor) {
        applyForeColor(*check, QPalette::WindowText, *control.row().foreColor);
    }
    QObject::connect(check, &QAbstractButton::clicked, check,
                     [&driver, &control] { driver.report([&control] { control.userClick(); }); });
    return std::make_unique<ButtonPeer>(*check, control);
}

std::unique_ptr<WidgetPeer> makeFrame(const Frame& frame, QWidget& container, const FormSpec& form) {
    auto* box = childOf<QGroupBox>(container, qtText(frame.row().caption));
    place(*box, frame.row(), form.font); // a frame without a font of its own takes the window's
    if (frame.row().foreColor) {
        applyForeColor(*box, QPalette::WindowText, *frame.row().foreColor);
    }
    return std::make_unique<FramePeer>(*box, frame);
}

std::unique_ptr<WidgetPeer> makeKindPeer(Control& control, QWidget& container, const FormSpec& form,
                                         ToolkitDriver& driver) {
    switch (control.kind()) {
    case ControlKind::Label:
        return makeLabel(static_cast<Label&>(control), container);
    case ControlKind::TextBox:
        return makeTextBox(static_cast<TextBox&>(control), container, driver);
    case ControlKind::ComboBox:
        return makeComboBox(static_cast<ComboBox&>(control), container, driver);
    case ControlKind::CommandButton:
        return makeCommandButton(static_cast<CommandButton&>(control), container, driver);
    case ControlKind::OptionButton:
        return makeCheckable<ToolkitRadioButton>(static_cast<OptionButton&>(control), container, driver);
    case ControlKind::CheckBox:
        return makeCheckable<ToolkitCheckBox>(static_cast<CheckBox&>(control), container, driver);
    case ControlKind::Frame:
        return makeFrame(static_cast<Frame&>(control), container, form);
    case ControlKind::PictureBox: // holds a picture for the program; it lies outside the window
    case ControlKind::Menu:       // the only top-level entry is hidden: no menu bar
    case ControlKind::Timer:
        break;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<WidgetPeer> makeControlPeer(Control& control, QWidget& container, const FormSpec& form,
                                            ToolkitDriver& driver) {
    std::unique_ptr<WidgetPeer> peer = makeKindPeer(control, container, form, driver);
    // A box or list is named to assistive technology by the label beside it; every other control by the
    // text it shows, which Qt reports by itself and keeps up to date.
    if (const std::string_view name = labelledName(form, control.row()); peer != nullptr && !name.empty()) {
        peer->widget()->setAccessibleName(qtText(name));
    }
    // Two buttons share the caption "Start": each says what it starts and stops.
    if (const std::string_view description = control.row().description;
        peer != nullptr && !description.empty()) {
        peer->widget()->setAccessibleDescription(qtText(description));
    }
    // Qt would call our option buttons check boxes (option_button_accessible.h).
    if (peer != nullptr && control.kind() == ControlKind::OptionButton) {
        describeAsOptionButton(static_cast<QAbstractButton&>(*peer->widget()));
    }
    return peer;
}

} // namespace tavrel::linuxqt
