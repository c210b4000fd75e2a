#pragma once
// The peer of one control: a Qt widget made from its form-data row, showing what the program sets and
// reporting the user's clicks, picks and edits through the driver.
#include "platform/linux/qt/toolkit_driver.h"
#include "toolkit/control.h"
#include "toolkit/peers.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace tavrel::linuxqt {

class WidgetPeer : public toolkit::ControlPeer {
public:
    WidgetPeer(QWidget& widget, const toolkit::Control& control) : widget_(&widget), control_(control) {}

    void showCaption(std::string_view /*caption*/) override {}
    void showEnabled(bool enabled) override;
    void showVisible(bool visible) override;
    void showListIndex(int /*index*/) override {}
    void showValue(int /*value*/) override {}
    void takeFocus() override;

    QWidget* widget() const { return widget_; }

protected:
    // The widget dies with its window; the peer may outlive it by a moment while the form is torn down.
    QPointer<QWidget> widget_;
    const toolkit::Control& control_;
};

// Makes the widget of a control inside its container and the peer that drives it; null for controls
// that have nothing on screen (picture boxes outside the window, the hidden menu).
std::unique_ptr<WidgetPeer> makeControlPeer(toolkit::Control& control, QWidget& container,
                                            const toolkit::FormSpec& form, ToolkitDriver& driver);

} // namespace tavrel::linuxqt
