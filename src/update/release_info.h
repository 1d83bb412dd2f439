#pragma once
// What the server's release file says, and how versions compare.
#include <QByteArray>
#include <QString>
#include <optional>

namespace tabrix::update {

// True when `latest` is a later version than `current`. Versions are dotted
// decimal numbers compared part by part as numbers ("7.10" after "7.05",
// "10.01" after "7.05"; missing parts count as 0). A text that is not such a
// number is never later, nor is anything compared with one.
bool isNewerVersion(const QString &latest, const QString &current);
// True for a dotted decimal number such as "7.05".
bool isVersionNumber(const QString &text);

// The first two lines of meta.info: the latest version and the MD5 digest of
// its Setup.exe.
struct MetaInfo {
    QString version;
    std::optional<QString> digest; // nullopt when the file has one line only
};

// Reads meta.info. Lines end at a line feed; a carriage return before it
// belongs to the line end. nullopt for a body that is not UTF-8 text (a NUL
// byte or an invalid sequence).
std::optional<MetaInfo> parseMetaInfo(const QByteArray &body);

} // namespace tabrix::update
