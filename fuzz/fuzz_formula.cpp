// Fuzz target: a conversion formula as text -> translation -> evaluation
// with x = 1 under the evaluator's work bounds, and the same text run
// directly as an evaluator program. Neither may throw, crash or run without
// bound, whatever the text.
#include "formula/formula_eval.h"
#include "formula/formula_translate.h"
#include "report.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

class DiscardingSink : public tabrix::ReportSink {
public:
    void write(const QString &, const tabrix::Place &) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    DiscardingSink sink;
    (void)tabrix::formula::idsFormula(sink, text);
    (void)tabrix::formula::where_error(text);
    (void)tabrix::formula::evaluate(text);
    return 0;
}
