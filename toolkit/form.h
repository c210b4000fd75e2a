#pragma once
// A window of the program, built from its form data. It exists once, from its first reference; the
// first use of its hWnd, Show or Hide loads it: the platform makes the native window and controls, the
// form's timers start, and Load runs. It stays hidden until Show.
#include "toolkit/controls.h"
#include "toolkit/form_data.h"
#include "toolkit/peers.h"
#include "toolkit/pointer_input.h"
#include "toolkit/timer.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::toolkit {

class Application;

class Form {
public:
    Form(Application& app, const FormSpec& data);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Application& app() const { return app_; }
    const FormSpec& data() const { return data_; }

    // The control of that name and kind; asking for a name the form data lacks is a programming error.
    template <typename T> T& control(std::string_view name) const {
        if (auto* found = dynamic_cast<T*>(find(name))) {
            return *found;
        }
        throw std::logic_error("form " + std::string(data_.name) + " has no control " + std::string(name) +
                               " of that kind");
    }
    Timer& timer(std::string_view name) const;
    Control* find(std::string_view name) const;
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    // The controls whose container is the given one (null: the window itself).
    std::vector<Control*> controlsIn(const Control* container) const;

    // --- window properties (sizes and positions in twips, outer size) ---
    WindowHandle hWnd();
    int Width() const { return width_; }
    int Height() const { return height_; }
    void setWidth(int twips);
    void setHeight(int twips);
    std::optional<int> Left() const { return left_; }
    std::optional<int> Top() const { return top_; }
    void setLeft(int twips);
    void setTop(int twips);
    WindowState windowState() const { return windowState_; }
    void setWindowState(WindowState state);
    const Image* Picture() const { return picture_; }
    void setPicture(const Image* picture);
    void Show();
    void Hide();
    bool visible() const { return visible_; }
    bool loaded() const { return loaded_; }

    std::function<void()> onLoad;
    std::function<void(bool& cancel, int unloadMode)> onQueryUnload;
    std::function<void(bool& cancel)> onUnload;

    // --- focus ---
    Control* focused() const { return focused_; }
    // The user moves the focus to the control (a click into it, or Tab). The box that has the focus is
    // validated first; when it cancels, the focus stays and this returns false.
    bool userFocus(Control& target);
    // Tab (or Shift+Tab): the next control in the tab order that can take the focus.
    void userTab(bool forward = true);

    // --- the pointer, as the window's peer reports it ---
    PointerInput& pointer() { return pointer_; }

    // --- the user's window actions ---
    void userClose(); // the close box, the system menu, the task list, the session ending
    void userSetWindowState(WindowState state);

    WindowPeer* peer() const { return peer_.get(); }

private:
    void ensureLoaded();
    std::vector<Control*> tabOrder() const;

    Application& app_;
    const FormSpec& data_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::unique_ptr<WindowPeer> peer_;
    bool loaded_ = false;
    bool visible_ = false;
    int width_;
    int height_;
    std::optional<int> left_;
    std::optional<int> top_;
    WindowState windowState_ = WindowState::Normal;
    const Image* picture_;
    Control* focused_ = nullptr;
    PointerInput pointer_{*this};
};

} // namespace tavrel::toolkit
