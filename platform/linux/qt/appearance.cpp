#include "platform/linux/qt/appearance.h"

#include <QFontDatabase>
#include <QString>
#include <QWidget>

#include <array>
#include <cmath>

namespace tavrel::linuxqt {
namespace {

// Where Tahoma may lie outside the system's font directories (the wine fonts package).
constexpr std::array<const char*, 2> tahomaFiles{"/usr/share/wine/fonts/tahoma.ttf",
                                                 "/usr/share/wine/fonts/tahomabd.ttf"};

bool hasTahoma() {
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
        return true;
    }
    for (const char* file : tahomaFiles) {
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    return QFontDatabase::hasFamily(QStringLiteral("Tahoma"));
}

QString familyFor(std::string_view face) {
    QString wanted = QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
    if (wanted == QStringLiteral("Tahoma") ? hasTahoma() : QFontDatabase::hasFamily(wanted)) {
        return wanted;
    }
    // DejaVu Sans is wider than Tahoma; Liberation Sans and Arimo keep closer to its metrics.
    for (const char* fallback : {"Liberation Sans", "Arimo", "DejaVu Sans"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(fallback))) {
            return QString::fromLatin1(fallback);
        }
    }
    return {};
}

} // namespace

int pixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / toolkit::twipsPerPixel));
}

QRect pixelRect(const toolkit::ControlRow& row) {
    return {pixels(row.left), pixels(row.top), pixels(row.width), pixels(row.height)};
}

QFont qtFont(const toolkit::Font& font) {
    QFont result;
    const QString family = familyFor(font.face);
    if (!family.isEmpty()) {
        result.setFamily(family);
    }
    result.setStyleHint(QFont::SansSerif);
    result.setPointSizeF(font.points);
    result.setBold(font.bold);
    result.setUnderline(font.underline);
    return result;
}

QColor qtColor(toolkit::Rgb rgb) {
    return {rgb.r, rgb.g, rgb.b};
}

void applyForeColor(QWidget& widget, QPalette::ColorRole role, const toolkit::Rgb& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Active, role, qtColor(color));
    palette.setColor(QPalette::Inactive, role, qtColor(color));
    widget.setPalette(palette);
}

} // namespace tavrel::linuxqt
