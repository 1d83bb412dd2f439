// The check families' registrations, taken together: no form is registered
// twice (a later family would silently replace an earlier one), no two
// folder steps share a rank, and a joint check needs no form its step does
// not wait for. The routing the dispatcher walks is made of exactly these.
#include "run.h"

#include <gtest/gtest.h>
#include <set>

using namespace tabrix;

namespace {

TEST(CheckEntries, FamiliesRegisterEachFormAndEachStepOnce)
{
    std::set<QString> forms;
    std::set<int> ranks;
    size_t steps = 0;
    for (const FamilyEntries &family : all_families()) {
        for (const auto &[form, checks] : family.forms) {
            EXPECT_TRUE(forms.insert(form).second) << form.toStdString();
            EXPECT_TRUE(checks.perSheet) << form.toStdString();
        }
        for (const FolderStepEntry &step : family.folderSteps) {
            ++steps;
            EXPECT_TRUE(ranks.insert(step.rank).second) << step.rank;
            for (const JointCheck &joint : step.joint)
                for (const QString &form : joint.forms)
                    EXPECT_TRUE(step.forms.contains(form)) << joint.name;
        }
    }
    EXPECT_EQ(forms, (std::set<QString>{"25", "27.1", "27.2", "27.3", "27.4", "30", "31"}));
    EXPECT_EQ(Routing::standard().forms.size(), forms.size());
    EXPECT_EQ(Routing::standard().folderSteps.size(), steps);
}

TEST(CheckEntries, AFolderRunTakesTheStepsInTheirOrder)
{
    QStringList order;
    for (const FolderStep &step : Routing::standard().folderSteps) {
        QStringList names;
        for (const JointCheck &joint : step.joint)
            names << QString::fromLatin1(joint.name);
        order << step.forms.join(QLatin1Char('+')) + (names.isEmpty() ? QString() : QLatin1Char(':') + names.join(QLatin1Char(',')));
    }
    EXPECT_EQ(order, (QStringList{"25", "27.1", "27.2", "27.3", "27.4",
                                  "27.1+27.2+27.3+27.4:sim_check_27_12_byte,sim_check_27_1234", "30", "31",
                                  "29+30:sim_check_29_30", "30+31:sim_check_30_31"}));
}

} // namespace
