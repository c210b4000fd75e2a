#include "app/program.h"

#include "ui/forms.h"

namespace tavrel::app {
namespace {

using namespace tavrel::toolkit;

click::ClickRunControls clickRunControls(Form& main, Form& working) {
    const auto c = [&](std::string_view name) { return &main.control<Control>(name); };
    return {
        .frmMain = main,
        .frmWorking = working,
        .cmdStart = main.control<CommandButton>("cmdStart"),
        .tmrMain = main.timer("tmrMain"),
        .Text1 = main.control<TextBox>("Text1"),
        .Text2 = main.control<TextBox>("Text2"),
        .Text3 = main.control<TextBox>("Text3"),
        .Text4 = main.control<TextBox>("Text4"),
        .Text5 = main.control<TextBox>("Text5"),
        .Combo1 = main.control<ComboBox>("Combo1"),
        .Option2 = main.control<OptionButton>("Option2"),
        .locked = {c("Combo3"), c("Text1"), c("Text2"), c("Text3"), c("Option1"), c("Option2"), c("Text4"),
                   c("Text5"), c("Combo1"), c("Combo2"), c("Label5"), c("Label4"), c("Label19"), c("Label20"),
                   c("Label10"), c("Label7"), c("Label14"), c("Label11")},
    };
}

shutdown::CountdownControls countdownControls(Form& main) {
    const auto c = [&](std::string_view name) { return &main.control<Control>(name); };
    return {
        .frmMain = main,
        .Combo4 = main.control<ComboBox>("Combo4"),
        .Text6 = main.control<TextBox>("Text6"),
        .Text7 = main.control<TextBox>("Text7"),
        .Check1 = main.control<CheckBox>("Check1"),
        .cmdStartShtdwnTimer = main.control<CommandButton>("cmdStartShtdwnTimer"),
        .Label21 = main.control<Label>("Label21"),
        .Timer2 = main.timer("Timer2"),
        .locked = {c("Combo4"), c("Check1"), c("Label24"), c("Text6"), c("Label23"), c("Text7"),
                   c("Label22")},
    };
}

} // namespace

Program::Program(Application& app)
    : app_(app), frmMain_(app, ui::mainFormSpec()), working_(app),
      module1_(app, frmMain_.control<ComboBox>("Combo2")),
      settings_({.Combo3 = frmMain_.control<ComboBox>("Combo3"),
                 .Text1 = frmMain_.control<TextBox>("Text1"),
                 .Text2 = frmMain_.control<TextBox>("Text2"),
                 .Text3 = frmMain_.control<TextBox>("Text3"),
                 .Option2 = frmMain_.control<OptionButton>("Option2")}),
      clickRun_(clickRunControls(frmMain_, working_.form()), module1_),
      hotkey_(app, frmMain_.control<CommandButton>("cmdStart")), countdown_(app, countdownControls(frmMain_)),
      mainWindow_(app, {.frmMain = frmMain_,
                        .frmWorking = working_.form(),
                        .resetClickRun = [this] { clickRun_.resetForStartUp(); },
                        .resetCountdown = [this] { countdown_.resetForStartUp(); }}) {
    wireEvents();
}

void Program::wireEvents() {
    Form& f = frmMain_;
    f.onLoad = [this] { mainWindow_.Form_Load(); };
    f.onQueryUnload = [this](bool& cancel, int mode) { mainWindow_.Form_QueryUnload(cancel, mode); };
    f.onUnload = [this](bool& cancel) { mainWindow_.Form_Unload(cancel); };

    f.control<CommandButton>("cmdStart").onClick = [this] { clickRun_.cmdStart_Click(); };
    f.timer("tmrMain").onTimer = [this] { clickRun_.tmrMain_Timer(); };
    f.control<ComboBox>("Combo3").onClick = [this] { settings_.Combo3_Click(); };
    f.control<TextBox>("Text4").onChange = [this] { settings_.Text4_Change(); };
    f.control<TextBox>("Text5").onChange = [this] { settings_.Text5_Change(); };
    for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7"}) {
        auto& box = f.control<TextBox>(name);
        box.onValidate = [&box](bool& cancel) { click::NumberBox_Validate(box, cancel); };
    }
    f.timer("tmrHotkey").onTimer = [this] { hotkey_.tmrHotkey_Timer(); };

    f.control<CommandButton>("cmdStartShtdwnTimer").onClick = [this] {
        countdown_.cmdStartShtdwnTimer_Click();
    };
    f.timer("Timer2").onTimer = [this] { countdown_.Timer2_Timer(); };

    f.control<Label>("Label3").onClick = [this] { mainWindow_.Label3_Click(); };
    f.control<Label>("Label25").onClick = [this] { mainWindow_.Label25_Click(); };
}

void Program::start() {
    app_.dispatch([this] { frmMain_.Show(); });
}

} // namespace tavrel::app
