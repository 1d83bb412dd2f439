#pragma once
// The seven check switches of one check run, built anew for every run, and
// the one table that names them for the command line, the window's menu,
// its settings file and the help.
#include <QString>
#include <array>

namespace tabrix {

// The on/off switches of the optional checks; the window's settings keep
// the same group.
struct CheckSwitches {
    bool luhao = true;
    bool formula = true;
    bool func_iden = true;
    bool para_repeat = true;
    bool event_serial = true;
    bool formula_correct = true;
    bool caption = true;

    friend bool operator==(const CheckSwitches &, const CheckSwitches &) = default;
};

struct Scope : CheckSwitches {
    int max_cap_len = 1000;

    // Turns the switch called `name` off; false for an unknown name.
    bool disable(const QString &name);
};

// One check switch as every part of the program shows it.
struct CheckSwitch {
    const char *name;             // for --disable, and the settings file's member
    bool CheckSwitches::*member;
    const char *text;             // UTF-8: the menu entry, and the help's description
    int menuPlace;                // its place in the window's 编辑 menu, from 0
    // Its place among the settings file's members, from 0; the window's
    // own two switches (tool bar, updates) take places 5 and 6.
    int settingsPlace;
};

// The seven switches in the order of a scope.
const std::array<CheckSwitch, 7> &checkSwitches();

} // namespace tabrix
