#pragma once
// The seven check switches of one check run, built anew for every run.
#include <QString>
#include <optional>

namespace tabrix {

struct Scope {
    bool luhao = true;
    bool formula = true;
    bool func_iden = true;
    bool para_repeat = true;
    bool event_serial = true;
    bool formula_correct = true;
    bool caption = true;
    int max_cap_len = 1000;

    // Turns the switch called `name` off; false for an unknown name.
    bool disable(const QString &name);
};

} // namespace tabrix
