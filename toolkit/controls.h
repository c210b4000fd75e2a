#pragma once
// The control kinds of the form toolkit. Setters that raise an event (Text raises Change, ListIndex and
// Value raise Click) raise it synchronously, before they return. The user* methods are the user's
// actions, reported by a peer; each is ignored while the control does not accept the user.
#include "toolkit/control.h"

#include <functional>
#include <string>
#include <vector>

namespace tavrel::toolkit {

class Label : public Control {
public:
    Label(Form& form, const ControlRow& row) : Control(form, row), caption_(row.caption) {}
    const std::string& Caption() const { return caption_; }
    void setCaption(std::string caption);
    // The user clicks the label: the pointer decides when (pointer_input.h).
    void userClick();

    std::function<void()> onClick;

protected:
    void showStateOnPeer(ControlPeer& peer) const override;

private:
    std::string caption_;
};

class Frame : public Control {
public:
    Frame(Form& form, const ControlRow& row) : Control(form, row) {}
    std::string_view Caption() const { return row().caption; }
};

class TextBox : public Control {
public:
    TextBox(Form& form, const ControlRow& row) : Control(form, row), text_(row.caption) {}
    const std::string& Text() const { return text_; }
    // Sets the text; raises Change when it differs.
    void setText(std::string text);

    // The user types characters at the end, one Change per character.
    void userType(std::string_view characters);
    // The user deletes the last characters one at a time (Backspace), one Change per character.
    void userBackspace(int count);
    // The user replaces the whole text at once (a paste over a selection): one Change.
    void userReplaceText(std::string text);

    std::function<void()> onChange;
    // Raised before the focus leaves the box; setting cancel keeps the focus in it.
    std::function<void(bool& cancel)> onValidate;

    // Runs Validate; true when the focus may leave.
    bool validateLeaving();

protected:
    void showStateOnPeer(ControlPeer& peer) const override;

private:
    bool focusForTyping();
    std::string text_;
};

class ComboBox : public Control {
public:
    ComboBox(Form& form, const ControlRow& row) : Control(form, row) {}
    int ListIndex() const { return listIndex_; }
    // Selects entry index (-1: none) and raises Click before it returns. An index beyond the items is a
    // Failure.
    void setListIndex(int index);
    // The selected entry's text, or the empty text while nothing is selected.
    std::string_view Text() const;
    int ListCount() const { return static_cast<int>(row().items.size()); }

    // The user picks an item (it takes the focus first). Every pick raises Click, the pick of the item
    // already shown included: picking a preset again rewrites its boxes. Each realisation reports each
    // pick here (an item chosen in the dropped list, or a keyboard change of the closed one), never only
    // the changes of the index; the wheel's picks come from the pointer (pointer_input.h).
    void userPick(int index);

    std::function<void()> onClick;

protected:
    void showStateOnPeer(ControlPeer& peer) const override;

private:
    int listIndex_ = -1;
};

class CommandButton : public Control {
public:
    CommandButton(Form& form, const ControlRow& row) : Control(form, row), caption_(row.caption) {}
    const std::string& Caption() const { return caption_; }
    void setCaption(std::string caption);
    // Value = True: raises Click before it returns; the button stays unpressed.
    void setValue(bool value);
    void userClick();

    std::function<void()> onClick;

protected:
    void showStateOnPeer(ControlPeer& peer) const override;

private:
    std::string caption_;
};

class OptionButton : public Control {
public:
    OptionButton(Form& form, const ControlRow& row) : Control(form, row), value_(row.value != 0) {}
    bool Value() const { return value_; }
    // True clears the other option buttons of the same container and raises Click.
    void setValue(bool value);
    void userClick();

    std::function<void()> onClick;

protected:
    void showStateOnPeer(ControlPeer& peer) const override;

private:
    void showValue();
    bool value_;
};

class CheckBox : public Control {
public:
    CheckBox(Form& form, const ControlRow& row) : Control(form, row), value_(row.value) {}
    int Value() const { return value_; } // 1 ticked, 0 not
    void setValue(int value);
    void userClick();

    std::function<void()> onClick;

protected:
    void showStateOnPeer(ControlPeer& peer) const override;

private:
    int value_;
};

class PictureBox : public Control {
public:
    PictureBox(Form& form, const ControlRow& row) : Control(form, row) {}
    const Image* Picture() const { return row().picture; }
};

class Menu : public Control {
public:
    Menu(Form& form, const ControlRow& row) : Control(form, row) {}
    std::string_view Caption() const { return row().caption; }
};

} // namespace tavrel::toolkit
