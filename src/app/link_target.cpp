/*
 * Sorts a clicked address by its scheme: web and mail addresses pass unchanged, and localTarget
 * turns file addresses, drive letters and bare paths into local file addresses.
 */
#include "link_target.h"

namespace tabrix::app {

namespace {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto");
}

QUrl localTarget(const QUrl &url)
{
    if (url.isLocalFile())
        return QUrl::fromLocalFile(url.toLocalFile());
    if (url.scheme().size() > 1)
        return url;
    // "d:/ids/a.xls" parses as scheme "d" and path "/ids/a.xls", and becomes the file
    // D:/ids/a.xls.
    if (url.scheme().size() == 1) // the address lost the drive letter's case
        return QUrl::fromLocalFile(url.scheme().toUpper() + QLatin1Char(':') + url.path());
    return QUrl::fromLocalFile(url.path());
}

} // namespace

QUrl linkTarget(const QUrl &url)
{
    return isWebAddress(url) ? url : localTarget(url);
}

} // namespace tabrix::app
