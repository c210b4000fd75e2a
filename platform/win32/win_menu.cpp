#include "platform/win32/win_menu.h"

#include "platform/win32/win_text.h"
#include "platform/win32/win_window.h"
#include "toolkit/form.h"

namespace tavrel::win32 {

MenuBar::~MenuBar() {
    releaseBar();
}

void MenuBar::releaseBar() {
    if (!bar_) {
        return;
    }
    // Removing (not deleting) the items keeps each pop-up alive for the entry that owns it.
    while (::GetMenuItemCount(bar_.get()) > 0) {
        ::RemoveMenu(bar_.get(), 0, MF_BYPOSITION);
    }
    bar_.reset();
}

void MenuBar::update(HWND window) {
    UniqueMenu bar;
    for (const WinMenu* entry : entries_) {
        if (entry->visible()) {
            if (!bar) {
                bar.reset(::CreateMenu());
            }
            ::AppendMenuW(bar.get(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(entry->popup()),
                          entry->caption().c_str());
        }
    }
    ::SetMenu(window, bar.get());
    releaseBar();
    bar_ = std::move(bar);
    ::DrawMenuBar(window);
}

void MenuBar::detach(HWND window) {
    if (bar_) {
        ::SetMenu(window, nullptr);
    }
    releaseBar();
}

WinMenu::WinMenu(WinWindow& window, toolkit::Menu& menu)
    : window_(window), menu_(menu), id_(static_cast<UINT>(window.controlId(menu))),
      caption_(widen(menu.Caption())) {
    if (const toolkit::Control* container = menu.container(); container != nullptr) {
        parent_ = dynamic_cast<WinMenu*>(container->peer());
    }
    if (parent_ == nullptr) {
        popup_.reset(::CreatePopupMenu());
        window_.menuBar().add(*this);
    } else if (menu.Caption() == "-") {
        ::AppendMenuW(parent_->popup(), MF_SEPARATOR, id_, nullptr);
    } else {
        ::AppendMenuW(parent_->popup(), MF_STRING, id_, caption_.c_str());
    }
}

void WinMenu::showCaption(std::string_view caption) {
    caption_ = widen(caption);
    if (parent_ != nullptr && caption != "-") {
        ::ModifyMenuW(parent_->popup(), id_, MF_BYCOMMAND | MF_STRING, id_, caption_.c_str());
    } else if (parent_ == nullptr && visible_) {
        window_.menuBar().update(window_.hwnd());
    }
}

void WinMenu::showEnabled(bool enabled) {
    if (parent_ != nullptr) {
        ::EnableMenuItem(parent_->popup(), id_,
                         static_cast<UINT>(MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)));
    }
}

void WinMenu::showVisible(bool visible) {
    // Entries under a top-level entry show with it; only a top-level entry changes the menu bar.
    if (visible_ == visible) {
        return;
    }
    visible_ = visible;
    if (parent_ == nullptr) {
        window_.menuBar().update(window_.hwnd());
    }
}

} // namespace tavrel::win32
