#pragma once
// The report sink: everything the program tells its user is a sequence of
// writes. A report line is a write of its text followed by a write of "\n".
#include <QString>

namespace tabrix {

class ReportSink {
public:
    virtual ~ReportSink() = default;
    // Must be safe to call from any thread; writes keep their order per thread.
    virtual void write(const QString &text) = 0;

    // One report line: its text, then the line end as a write of its own.
    void line(const QString &text)
    {
        write(text);
        write(QStringLiteral("\n"));
    }
};

} // namespace tabrix
