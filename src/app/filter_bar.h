#pragma once
// The bar under the output pane that shows only the findings holding a
// text (Ctrl+F): banners and closing lines keep showing, Esc clears the
// text and closes the bar.
#include <QWidget>

class QLabel;
class QLineEdit;

namespace tabrix::app {

class ReportPane;

class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(ReportPane &pane, QWidget *parent = nullptr);

    // Shows the bar with the text field ready for typing.
    void open();
    // Clears the text (every finding shows again) and hides the bar.
    void close();
    QLineEdit *field() const { return field_; }
    // "显示 3 / 12 条问题", or "" while no text is given.
    QString countText() const;

    // The name of the pane's line test this bar sets.
    static QString testName() { return QStringLiteral("filter_text"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textChanged(const QString &text);
    void showCount();

    ReportPane &pane_;
    QLineEdit *field_ = nullptr;
    QLabel *count_ = nullptr;
};

} // namespace tabrix::app
