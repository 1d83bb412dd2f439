// The one failure boundary: how each kind of failure is described, that the
// description is one escaped line written as the failure line, and that a
// stop request passes through.
#include "errors.h"
#include "failure_boundary.h"
#include "stop.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

using namespace tabrix;
using namespace tabrix::test;

namespace {

// Runs the callable and keeps what it throws as an exception_ptr, so that describe_failure can be
// tried outside a handler. A callable that returns gives a null pointer.
std::exception_ptr thrown(const std::function<void()> &raise)
{
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(FailureBoundary, EachKindOfFailureIsDescribedOnOneLine)
{
    // The first text comes already escaped: its &lt; stays as it is and the line gets no prefix.
    // Texts of other exceptions are escaped here and follow the name of the work, and "\r\n"
    // becomes one space, not two.
    const struct {
        const char *what;
        std::function<void()> raise;
        QString line;
    } cases[] = {
        {"a failure's own description, made one line",
         [] { throw Failure(QStringLiteral("工作表'S&lt;1'\n读取失败")); }, "工作表'S&lt;1' 读取失败"},
        {"no memory", [] { throw std::bad_alloc(); }, "检查中止：内存不足"},
        {"another exception, its text escaped",
         [] { throw std::length_error("<vector>\r\ntoo long"); }, "检查中止：内部错误（&lt;vector&gt; too long）"},
        {"an exception's text in the C library's encoding",
         [] { throw std::runtime_error("设备忙"); }, "检查中止：内部错误（设备忙）"},
        {"anything else", [] { throw 42; }, "检查中止：未知错误"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(describe_failure(thrown(c.raise), u"检查"), c.line) << c.what;
        RecordingSink sink;
        EXPECT_FALSE(run_to_failure_line(sink, u"检查", c.raise)) << c.what;
        EXPECT_EQ(sink.failure(), c.line) << c.what;
        // Comparing the whole list shows that the failure line is written once and that nothing
        // else comes with it.
        EXPECT_EQ(sink.lines(), QStringList{c.line}) << c.what;
    }
}

TEST(FailureBoundary, WorkThatReturnsWritesNothing)
{
    RecordingSink sink;
    EXPECT_TRUE(run_to_failure_line(sink, u"导出", [&] { sink.plainLine(QStringLiteral("做完了")); }));
    EXPECT_EQ(sink.lines(), QStringList{QStringLiteral("做完了")});
    EXPECT_EQ(sink.failure(), QString());
}

TEST(FailureBoundary, AStopRequestIsNoFailure)
{
    RecordingSink sink;
    EXPECT_THROW(run_to_failure_line(sink, u"检查", [] { throw RunStopped{}; }), RunStopped);
    EXPECT_TRUE(sink.lines().isEmpty());
    // thrown() catches the stop request like anything else, so the RunStopped expected here is one
    // that describe_failure raises again instead of putting into words.
    EXPECT_THROW(describe_failure(thrown([] { throw RunStopped{}; }), u"检查"), RunStopped);
}

} // namespace
