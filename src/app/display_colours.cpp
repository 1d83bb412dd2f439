/*
 * Makes colours readable on a given background by measuring contrast and moving the lightness
 * until it is enough. forDisplay finds the colour values in font tags, shown turns a value into a
 * QColor, and readableShade searches for the shade, judging by contrastRatio. averageColour uses
 * the same conversion to linear light to reduce a picture to one colour. forDisplay fills cache_
 * although it is const, so threads sharing one object would need a lock.
 */
#include "display_colours.h"

#include <QRegularExpression>
#include <cmath>

namespace tabrix::app {

namespace {

double channelLuminance(double value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor &c)
{
    return 0.2126 * channelLuminance(c.redF()) + 0.7152 * channelLuminance(c.greenF()) +
           0.0722 * channelLuminance(c.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableShade(const QColor &colour, const QColor &background, double minimum)
{
    if (contrastRatio(colour, background) >= minimum)
        return colour;
    // The split at 0.18 picks the side with enough room for 4.5:1: there white gives 1.05 / 0.23 =
    // 4.57 and black 0.23 / 0.05 = 4.6. A higher minimum can be out of reach, and then the search
    // ends at plain white or black.
    const bool lighten = relativeLuminance(background) < 0.18;
    const QColor hsl = colour.toHsl();
    const int hue = hsl.hslHue();
    const int saturation = hsl.hslSaturation();
    for (int step = 1; step <= 255; ++step) {
        const int lightness = lighten ? std::min(255, hsl.lightness() + step) : std::max(0, hsl.lightness() - step);
        const QColor shade = QColor::fromHsl(hue, saturation, lightness).toRgb();
        if (contrastRatio(shade, background) >= minimum)
            return shade;
    }
    return lighten ? QColor(Qt::white) : QColor(Qt::black);
}

QColor averageColour(const QImage &image)
{
    // Returning here also keeps the pixel count that the sums are divided by from being zero.
    if (image.isNull())
        return QColor(Qt::white);
    // Averaged as light (linear), not as stored numbers.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            sum[0] += channelLuminance(qRed(line[x]) / 255.0);
            sum[1] += channelLuminance(qGreen(line[x]) / 255.0);
            sum[2] += channelLuminance(qBlue(line[x]) / 255.0);
        }
    }
    const double count = double(rgb.width()) * rgb.height();
    // Undoes channelLuminance after dividing by the pixel count. An image half black and half
    // white averages 0.5 in linear light, which comes back as about 0.735, not 0.5.
    const auto back = [&](double linear) {
        linear /= count;
        const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
        return std::clamp(v, 0.0, 1.0);
    };
    return QColor::fromRgbF(back(sum[0]), back(sum[1]), back(sum[2]));
}

const QStringList &reportColours()
{
    static const QStringList colours{
        QStringLiteral("red"),     QStringLiteral("orange"),  QStringLiteral("blue"),
        QStringLiteral("salmon"),  QStringLiteral("purple"),  QStringLiteral("tomato"),
        QStringLiteral("magenta"), QStringLiteral("black"),   QStringLiteral("#E13661"),
        QStringLiteral("#fba9d5"), QStringLiteral("#03F0D4"),
    };
    return colours;
}

QColor DisplayColours::shown(const QString &named) const
{
    const QColor colour(named);
    return colour.isValid() ? readableShade(colour, background_) : colour;
}

QString DisplayColours::forDisplay(const QString &html) const
{
    if (!html.contains(QLatin1String("color"), Qt::CaseInsensitive))
        return html;
    // Group 2 is the opening quote, possibly empty, and \2 requires the same one to close; group 3
    // is the value alone.
    static const QRegularExpression fontColour(
        QStringLiteral("(<font\\b[^>]*?\\bcolor\\s*=\\s*)([\"']?)([#0-9A-Za-z]+)\\2"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(html.size());
    int copied = 0;
    for (auto it = fontColour.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString named = m.captured(3);
        auto cached = cache_.constFind(named);
        // A value that is not a valid colour is cached as itself, so it goes out as written. No
        // method changes background_, so entries do not go stale.
        if (cached == cache_.constEnd()) {
            const QColor colour = shown(named);
            cached = cache_.insert(named, colour.isValid() ? colour.name() : named);
        }
        // copied is the end of the last value replaced, so the text between values passes through
        // unchanged.
        out += QStringView(html).mid(copied, m.capturedStart(3) - copied);
        out += *cached;
        copied = m.capturedEnd(3);
    }
    out += QStringView(html).mid(copied);
    return out;
}

} // namespace tabrix::app
