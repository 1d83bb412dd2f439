#include "manual_update.h"

#include "errors.h"
#include "version.h"

#include <QIcon>
#include <QMessageBox>

namespace tabrix::update {

namespace {

int showBox(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("版本更新"));
    box.setWindowIcon(QIcon(QStringLiteral("./resources/assets/icon-lines.ico")));
    box.setText(text);
    box.setStandardButtons(buttons);
    return box.exec();
}

} // namespace

bool MessageBoxPrompts::ask(const QString &text)
{
    return showBox(parent_, text, QMessageBox::Ok | QMessageBox::No) == QMessageBox::Ok;
}

void MessageBoxPrompts::inform(const QString &text)
{
    showBox(parent_, text, QMessageBox::Ok);
}

} // namespace tabrix::update

namespace tabrix {

void manualUpdate(ReportSink &sink, QWidget *parent)
{
    using namespace update;
    UpdateSettings settings;
    try {
        settings = loadUpdateSettings();
    } catch (const Failure &failure) {
        sink.plainLine(failure.description());
        return;
    }
    MessageBoxPrompts prompts(parent);
    start_update_handy(sink, prompts, settings, programVersion());
}

} // namespace tabrix
