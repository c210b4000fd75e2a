#pragma once
// What a screen reader is told about an option button. Qt calls a radio button that is not auto-exclusive
// a check box, and ours are not (the toolkit, not Qt, clears the other option buttons of a frame); this
// description keeps it an option button and otherwise reads like Qt's own: its caption as its name,
// whether it is selected, and "press" as its action, which clicks it as the user would.
class QAbstractButton;

namespace tavrel::linuxqt {

// Registers the description with Qt's accessibility, which owns it and drops it with the button.
void describeAsOptionButton(QAbstractButton& button);

} // namespace tavrel::linuxqt
