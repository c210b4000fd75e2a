// frmWorking's form data: a borderless window holding the indicator's two frames in picture boxes that
// lie outside its 20x20 pixel area, and the 500 ms animation timer.
#include "ui/forms.h"
#include "ui/images.h"

namespace tavrel::ui {
namespace {

toolkit::FormSpec buildWorkingForm() {
    using toolkit::ControlKind;
    static const toolkit::Image frameA = image(ImageId::IndicatorFrameA);
    static const toolkit::Image frameB = image(ImageId::IndicatorFrameB);
    return toolkit::FormSpec{
        .name = "frmWorking",
        .caption = "working",
        .border = toolkit::BorderStyle::None,
        .minButton = false,
        .showInTaskbar = false,
        .startPosition = toolkit::StartPosition::Manual,
        // The stored size never shows: the window's Load sets 300 x 300 at (0, 0) before it is shown.
        .clientWidth = 390,
        .clientHeight = 330,
        .picture = &frameB,
        .controls =
            {
                {.kind = ControlKind::PictureBox,
                 .name = "Picture1",
                 .left = 2280,
                 .top = 1920,
                 .width = 735,
                 .height = 615,
                 .picture = &frameA},
                {.kind = ControlKind::PictureBox,
                 .name = "Picture2",
                 .left = 3120,
                 .top = 1920,
                 .width = 735,
                 .height = 615,
                 .picture = &frameB},
                {.kind = ControlKind::Timer, .name = "Timer1", .enabled = true, .interval = 500},
            },
    };
}

} // namespace

const toolkit::FormSpec& workingFormSpec() {
    static const toolkit::FormSpec data = buildWorkingForm();
    return data;
}

} // namespace tavrel::ui
