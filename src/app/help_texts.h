#pragma once
// The fixed texts of the window: the usage and notes boxes, the about box,
// the pane's placeholder and the status bar mottos.
#include <QString>
#include <QStringList>

namespace tabrix::app {

QString usageText();
QString notesText();
// Composed when the about box opens: version, run-time, operating system,
// owner and author.
QString aboutText();
// The operating system's identification: system, node, release, version,
// machine and processor as name='value', joined by ", ".
QString systemIdentification();

QString organisationName();
QString placeholderText();
const QStringList &mottos();

} // namespace tabrix::app
