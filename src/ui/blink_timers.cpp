/*
 * Two timer handlers that flip form elements on each tick. The alarm keeps its phase in
 * program.alarmBlinkPhase, while the warning reads its state back from the picture's visibility.
 */
#include "ui/blink_timers.h"

#include "ui/program.h"

namespace nuv {

void Timer2Timer(Program& program) {
    Form1& form = program.form;
    form.Panel1.visible = true;
    form.Image8.visible = true;
    // Sky blue turns to cream with a green label, and cream turns back to sky blue with a lime
    // label.
    const bool toCream = program.alarmBlinkPhase == AlarmBlinkPhase::SkyBlue;
    program.alarmBlinkPhase = toCream ? AlarmBlinkPhase::Cream : AlarmBlinkPhase::SkyBlue;
    form.Panel1.colour = toCream ? colours::kCream : colours::kSkyBlue;
    form.Label1.colour = toCream ? colours::kGreen : colours::kLime;
}

void Timer5Timer(Program& program) {
    Form1& form = program.form;
    const bool blueShown = form.Image6.visible;
    form.Image6.visible = !blueShown;
    // Image7 takes Image6's old visibility, so after the first tick exactly one of the two
    // pictures shows.
    form.Image7.visible = blueShown;
}

}  // namespace nuv
