/*
 * Builds the updater's settings in layers: member initialisers, then the built-in server texts,
 * then whatever the JSON file overrides. The server address is checked once the overrides are in.
 * File addresses are derived from it on demand, so a change of serverAddress takes effect at the
 * next call. Problems with the file end in a Failure that names it.
 */
#include "update_settings.h"

#include "error_texts.h"
#include "errors.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tabrix::update {

namespace {

// The maker's update server: the one place that names it.
const QString kDefaultServer = QStringLiteral("https://tools.vema-ids.example");
const QString kDefaultServerName = QStringLiteral("VEMA工具仓库");
const QString kDefaultReleasePage = QStringLiteral("https://github.com/vema-ids/tabrix/releases");
// Folder of the release files on the server.
const QString kReleaseFolderPath = QStringLiteral("/power/tools_repo/static/tools/tabrix");

QString textMember(const QJsonObject &object, const char *name, const QString &fallback,
                   const QString &file)
{
    const QJsonValue value = object.value(QLatin1String(name));
    // Only an absent member falls back. A JSON null is present and not a string, so it throws; an
    // empty string is accepted and replaces the fallback.
    if (value.isUndefined())
        return fallback;
    if (!value.isString())
        throw Failure(QStringLiteral("更新设置文件%1中的%2不是文本").arg(file, QLatin1String(name)));
    return value.toString();
}

} // namespace

QUrl UpdateSettings::releaseFolder() const
{
    QString base = serverAddress;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + kReleaseFolderPath);
}

QUrl UpdateSettings::releaseFile(const QString &name) const
{
    // releaseFolder() ends without a slash, so one is put in before the name.
    return QUrl(releaseFolder().toString() + QLatin1Char('/') + name);
}

UpdateSettings defaultUpdateSettings()
{
    // The certificate file, work folder, time limits and size limit keep the values of their
    // member initialisers.
    UpdateSettings settings;
    settings.serverAddress = kDefaultServer;
    settings.serverName = kDefaultServerName;
    settings.releasePage = kDefaultReleasePage;
    return settings;
}

UpdateSettings loadUpdateSettings(const QString &file)
{
    UpdateSettings settings = defaultUpdateSettings();
    QFile in(file);
    if (!in.exists())
        return settings;
    if (!in.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("无法读取更新设置文件%1：%2").arg(file, fileErrorText(file, in)));
    QJsonParseError error{};
    // Reads at most 1 << 16 = 65536 bytes; a JSON object longer than that is cut off and fails to
    // parse.
    const QJsonDocument doc = QJsonDocument::fromJson(in.read(1 << 16), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw Failure(QStringLiteral("更新设置文件%1不是JSON对象").arg(file));
    const QJsonObject object = doc.object();
    // The current value serves as the fallback, so a member missing from the file leaves the
    // built-in text in place.
    settings.serverAddress = textMember(object, "server", settings.serverAddress, file);
    settings.serverName = textMember(object, "server_name", settings.serverName, file);
    settings.releasePage = textMember(object, "release_page", settings.releasePage, file);
    settings.caCertificatesFile =
        textMember(object, "ca_certificates", settings.caCertificatesFile, file);
    const QUrl server(settings.serverAddress);
    if (!server.isValid() || server.scheme() != QLatin1String("https") || server.host().isEmpty())
        throw Failure(QStringLiteral("更新服务器地址必须以https://开头：%1").arg(settings.serverAddress));
    return settings;
}

} // namespace tabrix::update
