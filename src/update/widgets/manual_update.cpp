/*
 * Shows the update's questions and notices as message boxes that return to the caller at once and
 * deliver the answer later through a callback.
 */
#include "manual_update.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

namespace tabrix::update {

namespace {

// Opens a box that deletes itself once answered and hands the pressed
// button to `answered`.
void openBox(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons,
             std::function<void(int)> answered)
{
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("版本更新"));
    // parent_ becomes null once its window is destroyed; the box then has no parent and takes the
    // application's icon.
    box->setWindowIcon(parent ? parent->windowIcon() : QApplication::windowIcon());
    box->setText(text);
    box->setStandardButtons(buttons);
    // The connection owns the callback, which goes away with the box.
    QObject::connect(box, &QDialog::finished, box, std::move(answered));
    box->open();
}

} // namespace

void MessageBoxPrompts::ask(const QString &text, std::function<void(bool)> answered)
{
    // Anything but OK counts as no, including closing the box.
    openBox(parent_, text, QMessageBox::Ok | QMessageBox::No,
            [answered = std::move(answered)](int button) { answered(button == QMessageBox::Ok); });
}

void MessageBoxPrompts::inform(const QString &text, std::function<void()> closed)
{
    openBox(parent_, text, QMessageBox::Ok, [closed = std::move(closed)](int) { closed(); });
}

} // namespace tabrix::update
