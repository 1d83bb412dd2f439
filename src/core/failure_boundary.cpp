/*
 * Turns an exception that ended a piece of work into one line of text. run_to_failure_line catches
 * what its callback throws and lets describe_failure rethrow it to choose the wording by type.
 */
#include "failure_boundary.h"

#include "errors.h"
#include "format.h"
#include "platform.h"
#include "stop.h"

#include <new>

namespace tabrix {

QString describe_failure(const std::exception_ptr &failure, QStringView work)
{
    try {
        // The handlers go from specific to general: Failure and bad_alloc both derive from
        // std::exception and would get the internal-error wording if that handler came first.
        std::rethrow_exception(failure);
    } catch (const RunStopped &) {
        throw;
    } catch (const Failure &f) {
        return one_line(f.description());
    } catch (const std::bad_alloc &) {
        return work.toString() + QStringLiteral("中止：内存不足");
    } catch (const std::exception &e) {
        return one_line(line_text(u"%1中止：内部错误（%2）").arg(work, platform::system_text(e.what())));
    } catch (...) {
        return work.toString() + QStringLiteral("中止：未知错误");
    }
}

bool run_to_failure_line(ReportSink &sink, QStringView work, const std::function<void()> &run)
{
    try {
        run();
        return true;
    } catch (const RunStopped &) {
        throw;
    } catch (...) {
        sink.failureLine(describe_failure(std::current_exception(), work));
    }
    return false;
}

} // namespace tabrix
