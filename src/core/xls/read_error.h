#pragma once
// The reader's internal failure: a reason in Chinese. readXlsBytes turns it
// into a Failure whose description also names the file.
#include <QString>

namespace tabrix::xls {

struct ReadError {
    QString reason;
};

[[noreturn]] inline void fail(const QString &reason) { throw ReadError{reason}; }

// Reasons shared by the compound-file and BIFF layers.
inline QString damaged(const QString &what)
{
    return QStringLiteral("文件已损坏（") + what + QStringLiteral("）");
}

} // namespace tabrix::xls
