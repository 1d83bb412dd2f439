#pragma once
// The exports: information gathered from forms 31 and 27.x and written to
// new .xlsx workbooks beside the workbooks it comes from.
//
// Each returns 1 when it has written its files and 0 when it refused its
// input after a report line. Any other failure (an unreadable workbook, a
// cell that cannot be read as the export needs, a device name that cannot
// stand in a file name, a file that cannot be written) throws Failure.
#include "export_writing.h"
#include "report.h"
#include "workbook.h"

#include <QString>
#include <functional>
#include <memory>

namespace tabrix {

// What an export takes from outside: the workbooks its driver has read
// (an export never reads a file itself) and the clock that stamps the file
// names. Tests give workbooks built in memory and a fixed time.
struct ExportEnvironment {
    // The workbook read from `path`; fails (Failure) when the driver has none.
    std::function<std::shared_ptr<const Workbook>(const QString &path)> workbookAt;
    std::function<LocalStamp()> now = local_now;
};

// Texts of the files' names.
inline const QString kCcsdsLabel = QStringLiteral("31单CCSDS包信息");
inline const QString kPayloadLabel = QStringLiteral("31单载荷源包信息");
inline const QString kPage31Label = QStringLiteral("31单包名称与页码信息");
inline const QString kPage27Label = QStringLiteral("27单信息");

// CCSDS packet and payload source packet header fields of a form-31
// workbook: two files, one row per CCSDS packet and one per payload source
// packet.
int export_ccsds_payload_info(ReportSink &sink, const QString &path, const ExportEnvironment &env);

// Page ranges of the packets of a form-31 workbook.
int export_31_page_num(ReportSink &sink, const QString &path, const ExportEnvironment &env);

// The commands of form 27.4 with their header fields, the time identifier of
// form 27.1 and their page ranges in all four forms. Paths in the order
// 27.1, 27.2, 27.3, 27.4; the file goes beside the 27.1 workbook. A refused
// workbook only empties its columns; returns 1 when it completes.
int export_27_page_num(ReportSink &sink, const QString &path27_1, const QString &path27_2,
                       const QString &path27_3, const QString &path27_4, const ExportEnvironment &env);

// The payload source packet name as the table shows it: one trailing ASCII
// digit dropped ("数据包12" -> "数据包1"); other names unchanged.
QString remove_tail_num(const QString &name);

} // namespace tabrix
