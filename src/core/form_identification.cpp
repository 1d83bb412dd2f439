#include "form_identification.h"

#include <QChar>
#include <QFileInfo>
#include <QVector>

namespace tabrix {

bool hasXlsExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot) == QLatin1String(".xls");
}

std::optional<QString> firstFormNumberMatch(const QString &text)
{
    // Characters are code points: digits outside the BMP count as one.
    const QVector<uint> cps = text.toUcs4();
    // The first place with two decimal digits, then an optional "." and an
    // optional digit, each taken when present.
    const auto isDigit = [&](int i) { return i < cps.size() && QChar::isDigit(cps[i]); };
    for (int i = 0; i + 1 < cps.size(); ++i) {
        if (!isDigit(i) || !isDigit(i + 1))
            continue;
        int end = i + 2;
        if (end < cps.size() && cps[end] == '.')
            ++end;
        if (isDigit(end))
            ++end;
        return QString::fromUcs4(cps.constData() + i, end - i);
    }
    return std::nullopt;
}

std::optional<QString> identifyForm(const QString &firstSheetName)
{
    static const QString kPrefix = QStringLiteral("接口数据单");
    if (!firstSheetName.startsWith(kPrefix))
        return std::nullopt;
    return firstFormNumberMatch(firstSheetName);
}

} // namespace tabrix
