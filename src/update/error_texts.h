#pragma once
// Chinese descriptions of file and JSON errors, for the lines that the
// desktop program and its updater write (Qt's own texts are English, and
// the system's are in whatever language it runs in).
#include <QFileDevice>
#include <QJsonParseError>
#include <QString>

namespace tabrix {

// Why an operation on the file at `path` failed, from the file's error and
// what the path is now ("是文件夹，不是文件" for a folder).
QString fileErrorText(const QString &path, const QFileDevice &file);
// What a JSON reader found wrong.
QString jsonErrorText(QJsonParseError::ParseError error);

} // namespace tabrix
