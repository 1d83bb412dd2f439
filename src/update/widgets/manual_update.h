#pragma once
// The manual update's message boxes for the main window.
#include "updater.h"

#include <QPointer>
#include <QWidget>

namespace tabrix::update {

// Window-modal boxes titled "版本更新" with the program's icon, opened
// without a local event loop: they answer through their callbacks.
class MessageBoxPrompts : public UpdatePrompts {
public:
    explicit MessageBoxPrompts(QWidget *parent) : parent_(parent) {}
    void ask(const QString &text, std::function<void(bool)> answered) override;
    void inform(const QString &text, std::function<void()> closed) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace tabrix::update
