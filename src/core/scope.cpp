/*
 * Ties each check switch's name to its member in one constant table, through which a scope turns a
 * switch off by name.
 */
#include "scope.h"

namespace tabrix {

const std::array<CheckSwitch, 7> &checkSwitches()
{
    static const std::array<CheckSwitch, 7> switches{{
        {"luhao", &CheckSwitches::luhao, "31单路号与参数名一致性检查", 6, 0},
        {"formula", &CheckSwitches::formula, "25/31单转换公式换行符和空格检查", 3, 1},
        {"func_iden", &CheckSwitches::func_iden, "27.2单功能标识字节数一致性检查", 1, 3},
        {"para_repeat", &CheckSwitches::para_repeat, "25/31单整单参数代号重复性检查", 4, 4},
        {"event_serial", &CheckSwitches::event_serial, "27单事件序号重复性检查", 0, 7},
        {"formula_correct", &CheckSwitches::formula_correct, "25/31单转换公式正确性检查", 5, 2},
        {"caption", &CheckSwitches::caption, "27.2单事件参数说明字数限制检查", 2, 8},
    }};
    return switches;
}

bool Scope::disable(const QString &name)
{
    for (const CheckSwitch &s : checkSwitches()) {
        if (name == QLatin1String(s.name)) {
            // The match is exact, case included, and the entry's member pointer picks the bool:
            // "formula" clears formula and leaves formula_correct on.
            this->*s.member = false;
            return true;
        }
    }
    return false;
}

} // namespace tabrix
