#pragma once
// Table helpers for the tests of the range and value proofreaders. Each test
// describes a record by its own `Texts` type (the twelve texts and params());
// a record goes through one proofreader, which gives at most one line.
#include "checks/parameters/range_proof.h"
#include "errors.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace tabrix::test {

using Proofreader = void (*)(ReportSink &, const range_proof::ParameterTexts &);

// A copy of `t` with one change made.
template <class Texts, class Change>
Texts with(Texts t, Change change)
{
    change(t);
    return t;
}

// A record of any texts: the proofreader returns with at most one line, or
// ends the run (Failure) without one.
inline void expectReturnsOrEndsRun(Proofreader proofreader, const range_proof::ParameterTexts &p)
{
    RecordingSink sink;
    try {
        proofreader(sink, p);
        EXPECT_LE(sink.lines().size(), 1);
    } catch (const Failure &) {
        EXPECT_TRUE(sink.lines().isEmpty());
    }
}

template <class Texts>
struct ProofreaderTable {
    struct Case {
        const char *what;
        Texts texts;
        std::optional<QString> line; // nothing: no line
    };

    // The one line a record gives, if any.
    static std::optional<QString> proofread(Proofreader proofreader, const Texts &t)
    {
        RecordingSink sink;
        proofreader(sink, t.params());
        const QStringList lines = sink.lines();
        EXPECT_LE(lines.size(), 1) << "a record gives at most one line";
        if (lines.isEmpty())
            return std::nullopt;
        return lines.first();
    }

    static void expectLines(Proofreader proofreader, const std::vector<Case> &cases)
    {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(proofread(proofreader, c.texts).value_or("<no line>"), c.line.value_or("<no line>"));
        }
    }

    static void expectRunEnds(Proofreader proofreader, const std::vector<std::pair<const char *, Texts>> &cases)
    {
        for (const auto &[what, texts] : cases) {
            SCOPED_TRACE(what);
            RecordingSink sink;
            EXPECT_THROW(proofreader(sink, texts.params()), Failure);
            EXPECT_TRUE(sink.lines().isEmpty());
        }
    }
};

} // namespace tabrix::test
