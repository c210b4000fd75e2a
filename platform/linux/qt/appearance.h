#pragma once
// How form data looks on screen: twips to device-independent pixels (Qt scales those with the display's
// DPI), the form fonts with a close fallback where Tahoma is missing, and the rows' colours.
#include "toolkit/form_data.h"

#include <QFont>
#include <QPalette>
#include <QRect>

class QWidget;

namespace tavrel::linuxqt {

// Twips to device-independent pixels, 15 to a pixel, to the nearest pixel.
int pixels(int twips);
QRect pixelRect(const toolkit::ControlRow& row);

// The font of the form data; Tahoma where this machine has it (the system's fonts, or the copy the wine
// fonts package keeps outside them), otherwise a close sans-serif.
QFont qtFont(const toolkit::Font& font);

QColor qtColor(toolkit::Rgb rgb);

// The text colour of a row, shown in every state but the disabled one (which keeps the greyed colour).
void applyForeColor(QWidget& widget, QPalette::ColorRole role, const toolkit::Rgb& color);

} // namespace tavrel::linuxqt
