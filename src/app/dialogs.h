#pragma once
// The standard dialogs and the desktop, behind one seam so that tests can
// answer them.
#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

namespace tabrix::app {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Each returns "" (or nothing) when cancelled.
    virtual QString existingDirectory(QWidget *parent, const QString &title, const QString &start);
    // `filters` are joined by ";;"; the first one is preselected.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &start,
                                 const QString &filters);
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &start,
                                 const QString &filter);
    virtual std::optional<QFont> font(QWidget *parent, const QFont &initial);
    virtual QColor color(QWidget *parent);
    virtual std::optional<int> integer(QWidget *parent, const QString &title, const QString &label, int value,
                                       int min, int max, int step);
    // A line of text, starting empty.
    virtual std::optional<QString> text(QWidget *parent, const QString &title, const QString &label);
    // Opens a file, folder or web address with the desktop's application.
    virtual void openUrl(const QUrl &url);
};

} // namespace tabrix::app
