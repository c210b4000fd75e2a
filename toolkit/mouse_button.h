#pragma once
// The mouse's buttons, one name for them everywhere: the user's presses over the program's windows
// (pointer_input.h) and the presses the program synthesises (desktop.h).
namespace tavrel::toolkit {

enum class MouseButton { Left, Right, Middle };

} // namespace tavrel::toolkit
