#include "scope.h"

#include <array>
#include <utility>

namespace tabrix {

namespace {

// The switches by the names the user gives them, in the order of a scope.
constexpr std::array<std::pair<const char *, bool Scope::*>, 7> kSwitches{{
    {"luhao", &Scope::luhao},
    {"formula", &Scope::formula},
    {"func_iden", &Scope::func_iden},
    {"para_repeat", &Scope::para_repeat},
    {"event_serial", &Scope::event_serial},
    {"formula_correct", &Scope::formula_correct},
    {"caption", &Scope::caption},
}};

} // namespace

bool Scope::disable(const QString &name)
{
    for (const auto &[switchName, member] : kSwitches) {
        if (name == QLatin1String(switchName)) {
            this->*member = false;
            return true;
        }
    }
    return false;
}

} // namespace tabrix
