// A tiny rasteriser: every picture is described as a function from a point to a colour, and each pixel
// is the average of a grid of such samples, which gives clean anti-aliased edges at 16 and 20 pixels.
#include "drawing.h"

#include <cstddef>
#include <cstdint>

namespace tavrel::imagegen {
namespace {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

constexpr Rgb grey(int level) {
    return {level, level, level};
}

constexpr Rgb kMouseWhite = grey(255);
constexpr Rgb kMouseLine = grey(60);
constexpr Rgb kFlashGreen = {0, 255, 70};
constexpr Rgb kBorderGreen = {67, 255, 80};

// Samples per pixel along each axis. Powers of two keep every sample position an exact binary fraction,
// so the output does not depend on rounding in the sample placement.
constexpr int kSamplesPerAxis = 4;

// The tilt of the mouse, 35 degrees to the left, as exact constants rather than std::cos/std::sin so the
// result cannot vary with the maths library.
constexpr double kTiltCos = 0.8191520442889918;
constexpr double kTiltSin = 0.573576436351046;

// A mouse seen from above, described in pixels of the picture being drawn.
struct Mouse {
    double centreX = 0;
    double centreY = 0;
    double halfWidth = 0;  // across the mouse, at its widest
    double halfLength = 0; // from the centre to the front (button) end
    double lineWidth = 0;  // the dark lines around the buttons
};

// A point in the mouse's own frame: `across` grows to the mouse's right, `along` grows towards its tail.
struct MousePoint {
    double across = 0;
    double along = 0;
};

MousePoint toMouse(const Mouse& m, double x, double y) {
    const double dx = x - m.centreX;
    const double dy = y - m.centreY;
    return {dx * kTiltCos - dy * kTiltSin, dx * kTiltSin + dy * kTiltCos};
}

// The outline: round at both ends, fairly straight along the sides, and a little narrower at the front,
// which is what makes it read as a mouse rather than an egg.
bool insideMouse(const Mouse& m, MousePoint p) {
    const double along = p.along / m.halfLength;
    const double taper = 1.0 + 0.12 * along;
    const double across = p.across / (m.halfWidth * taper);
    const double across2 = across * across;
    return along * along + across2 * across2 <= 1.0;
}

// Where the buttons end and the palm rest begins, as a position along the mouse.
double buttonsEnd(const Mouse& m) {
    return -0.18 * m.halfLength;
}

bool onButtonLines(const Mouse& m, MousePoint p) {
    const double half = m.lineWidth / 2;
    const double end = buttonsEnd(m);
    const bool seam = p.along >= end - half && p.along <= end + half;
    const bool divider = p.along < end && p.across >= -half && p.across <= half;
    return seam || divider;
}

// The click flash: a wedge with its point on the divider between the buttons, widening backwards over
// the seam where both buttons meet the body, cut to the mouse.
bool inFlash(const Mouse& m, MousePoint p) {
    const double tip = buttonsEnd(m) - 0.45 * m.halfLength;
    const double back = buttonsEnd(m) + 0.25 * m.halfLength;
    if (p.along < tip || p.along > back) {
        return false;
    }
    // Half-opening of about 37 degrees: |across| <= (along - tip) * tan(37 deg).
    const double halfWidth = 0.75 * (p.along - tip);
    return p.across <= halfWidth && -p.across <= halfWidth;
}

// The colour at a point of a picture with the mouse lying on `background`.
Rgb withMouse(const Mouse& m, double x, double y, bool flash, Rgb background) {
    const MousePoint p = toMouse(m, x, y);
    if (!insideMouse(m, p)) {
        return background;
    }
    if (flash && inFlash(m, p)) {
        return kFlashGreen;
    }
    return onButtonLines(m, p) ? kMouseLine : kMouseWhite;
}

// Distance of a point inside a w x h rectangle from its nearest edge, in pixels.
double edgeDistance(double x, double y, int w, int h) {
    const double dx = x < w - x ? x : w - x;
    const double dy = y < h - y ? y : h - y;
    return dx < dy ? dx : dy;
}

template <class Scene> Picture render(int width, int height, const Scene& scene) {
    constexpr int count = kSamplesPerAxis * kSamplesPerAxis;
    Picture picture{width, height, {}};
    picture.argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            Rgb sum;
            for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
                for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
                    const double x = px + (sx + 0.5) / kSamplesPerAxis;
                    const double y = py + (sy + 0.5) / kSamplesPerAxis;
                    const Rgb c = scene(x, y);
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                }
            }
            // Integer rounding of the average keeps the result exact and repeatable.
            const auto avg = [](int s) { return static_cast<std::uint32_t>((s + count / 2) / count); };
            picture.argb.push_back(0xFF000000u | avg(sum.r) << 16 | avg(sum.g) << 8 | avg(sum.b));
        }
    }
    return picture;
}

} // namespace

Picture drawIcon(int size) {
    const double s = size;
    // The rim: a light-grey pixel outside, then a white one. At 16 pixels there is room for only one,
    // which the two halves blend into a lighter grey.
    const double outerRim = size >= 32 ? 1.0 : 0.5;
    const double innerRim = size >= 32 ? 1.0 : 0.5;
    const Mouse mouse = size >= 32 ? Mouse{s * 0.5, s * 0.5, s * 0.235, s * 0.385, s / 28}
                                   : Mouse{s * 0.5, s * 0.5, s * 0.22, s * 0.36, 1.0};
    return render(size, size, [&](double x, double y) {
        const double edge = edgeDistance(x, y, size, size);
        if (edge < outerRim) {
            return grey(176);
        }
        if (edge < outerRim + innerRim) {
            return grey(255);
        }
        return withMouse(mouse, x, y, false, grey(92));
    });
}

Picture drawIndicatorFrame(ClickFlash flash) {
    constexpr int size = 20;
    const Mouse mouse{10.0, 10.0, 4.9, 8.1, 1.0};
    const bool shown = flash == ClickFlash::Shown;
    return render(size, size, [&](double x, double y) {
        if (edgeDistance(x, y, size, size) < 1.0) {
            return kBorderGreen;
        }
        return withMouse(mouse, x, y, shown, grey(90));
    });
}

} // namespace tavrel::imagegen
