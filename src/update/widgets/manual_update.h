#pragma once
// The Help menu's manual update for the main window.
#include "report.h"
#include "updater.h"

class QWidget;

namespace tabrix::update {

// The manual update's message boxes: title "版本更新", the program's icon.
class MessageBoxPrompts : public UpdatePrompts {
public:
    explicit MessageBoxPrompts(QWidget *parent) : parent_(parent) {}
    bool ask(const QString &text) override;
    void inform(const QString &text) override;

private:
    QWidget *parent_;
};

} // namespace tabrix::update

namespace tabrix {
// The handler of "手动检查更新" (F4), on the window's thread: reads
// conf/update.json and runs the manual update for the running version.
void manualUpdate(ReportSink &sink, QWidget *parent);
} // namespace tabrix
