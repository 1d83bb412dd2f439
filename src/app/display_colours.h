#pragma once
// Report lines name their colours as for a white page; the output pane is
// dark. For display only, every colour a line names is shown in a shade of
// the same hue that reads at least 4.5:1 against the pane's background (its
// picture's average colour); the lines themselves, the saved text and the
// command line's output keep the colours as written.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

namespace tabrix::app {

inline constexpr double kMinimumContrast = 4.5;

// The contrast ratio of two colours as the web's accessibility guidelines
// define it, from 1 (same) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);
// `colour` itself when it reads well enough on `background`, else the shade
// of its hue and saturation, lighter on a dark background and darker on a
// light one, nearest to it that does.
QColor readableShade(const QColor &colour, const QColor &background, double minimum = kMinimumContrast);
// The average colour of a picture, as the eye sees it from afar.
QColor averageColour(const QImage &image);

// Every colour that report lines name.
const QStringList &reportColours();

class DisplayColours {
public:
    explicit DisplayColours(const QColor &background) : background_(background) {}
    const QColor &background() const { return background_; }
    // The colour shown for a colour named in a line (a name or "#rrggbb").
    QColor shown(const QString &named) const;
    // `html` with the value of every font colour replaced by the colour shown.
    QString forDisplay(const QString &html) const;

private:
    QColor background_;
    mutable QHash<QString, QString> cache_;
};

} // namespace tabrix::app
