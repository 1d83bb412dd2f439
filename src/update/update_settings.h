#pragma once
// Where the updater finds its server and how long it waits for it.
#include <QString>
#include <QUrl>

namespace tabrix::update {

struct UpdateSettings {
    // Base address of the update server ("https://host[:port]"); only https.
    QString serverAddress;
    // The server's name, the label of the link to the release folder.
    QString serverName;
    // The program's release page, the target of the "GitHub" link.
    QString releasePage;
    // A PEM file of further certificate authorities to trust besides the
    // system's ones (a company's own CA); "" for the system's only.
    QString caCertificatesFile;
    // Folder that receives Setup.exe and upgrade.bat.
    QString workDir = QStringLiteral(".");

    // Longest wait for the answer's status and headers, connecting and the
    // TLS handshake included.
    int connectTimeoutMs = 20000;
    // Longest pause while a body arrives.
    int stallTimeoutMs = 30000;
    // meta.info is two short lines; a longer answer is not one.
    qint64 metaInfoLimitBytes = 4096;
    // Pause of the update worker before it asks.
    int startupDelayMs = 1000;
    // Pause between the download and the hand-over to the installer.
    int restartDelayMs = 3000;

    // Address of the folder that holds meta.info and Setup.exe.
    QUrl releaseFolder() const;
    // Address of one file in that folder.
    QUrl releaseFile(const QString &name) const;
};

// The built-in server and limits.
UpdateSettings defaultUpdateSettings();

// The settings file of the updater, relative to the working directory.
inline constexpr const char *kUpdateSettingsFile = "conf/update.json";

// The built-in settings, overridden by the members present in the JSON
// object of `file` ("server", "server_name", "release_page",
// "ca_certificates"). A missing file gives the built-in settings; an
// unreadable or malformed one, or a server address that is not https, is a
// tabrix::Failure.
UpdateSettings loadUpdateSettings(const QString &file = QString::fromLatin1(kUpdateSettingsFile));

} // namespace tabrix::update
