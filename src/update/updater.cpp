/*
 * Asks the server's meta.info for the latest version, fetches Setup.exe into a scratch file under
 * a running MD5 digest, then writes a batch file and hands over to it. The functions block their
 * caller; ManualUpdate strings them together without blocking its own thread. It goes from start
 * to offer, accepted, downloaded and handOver, with the two server steps on a worker thread. Those
 * steps leave their results in release_, downloadOk_ and failed_, which are read only once the
 * worker has ended. Expected trouble comes back as a return value, while thrown failures become
 * one report line.
 */
#include "updater.h"

#include "error_texts.h"
#include "errors.h"
#include "failure_boundary.h"
#include "format.h"
#include "line_text.h"
#include "http_exchange.h"
#include "installer_handover.h"
#include "release_info.h"
#include "platform.h"
#include "whole_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <exception>

namespace tabrix::update {

namespace {

const QString kMetaInfo = QStringLiteral("meta.info");
// upgradeScript spells this name out again, so the two must change together.
const QString kInstaller = QStringLiteral("Setup.exe");
const QString kScript = QStringLiteral("upgrade.bat");

const QString kNetworkProblem = QStringLiteral("网络连接出现问题！！！");

// The download arrives in chunks of this size (the last may be shorter) and
// reports its progress after every `kChunksPerProgressLine` of them.
constexpr int kChunkSize = 1024;
// 5000 chunks of 1024 bytes put 5,120,000 bytes between two progress lines.
constexpr qint64 kChunksPerProgressLine = 5000;

// `size` must not be 0; callers test that first. 5,121,024 of 10,485,760 bytes gives "48.84".
QString percentText(qint64 received, qint64 size)
{
    return QString::number(double(received) * 100.0 / double(size), 'f', 2);
}

// Runs `work`; a failure coming out of it becomes one report line.
template <typename Work>
void reportingFailures(ReportSink &sink, Work &&work)
{
    // Whether the work failed is dropped here; runOnWorker needs to know and so calls
    // run_to_failure_line itself.
    run_to_failure_line(sink, u"更新", work);
}

// A failed request and an unreadable body both give nullopt, so callers cannot tell them apart.
std::optional<MetaInfo> fetchMetaInfo(const UpdateSettings &settings)
{
    const auto body =
        fetchSmallFile(settings.releaseFile(kMetaInfo), settings, settings.metaInfoLimitBytes);
    if (!body)
        return std::nullopt;
    return parseMetaInfo(*body);
}

// Receives Setup.exe into the scratch file that becomes it, chunk by chunk,
// with progress lines and the running MD5 digest. A local write failure
// throws Failure with its reason, so that it is not taken for the network's.
class InstallerDownload {
public:
    // `shownPath` is the final name, used in messages in place of the scratch file's. A `size` of
    // 0 means the length is unknown and turns the progress lines off.
    InstallerDownload(ReportSink &sink, const QString &scratch, const QString &shownPath, qint64 size)
        : sink_(sink), file_(scratch), shownPath_(shownPath), size_(size)
    {
        if (!file_.open(QIODevice::WriteOnly))
            failWriting();
    }

    // Takes the next part of the body.
    void add(const QByteArray &part)
    {
        // The network's parts have any length, so they are cut anew into chunks. With 2500 bytes
        // pending, chunks are taken at offsets 0 and 1024, and the last 452 bytes wait for the
        // next part.
        pending_ += part;
        int offset = 0;
        while (pending_.size() - offset >= kChunkSize) {
            takeChunk(pending_.mid(offset, kChunkSize));
            offset += kChunkSize;
        }
        pending_.remove(0, offset);
    }

    // The body ended: the rest is the last chunk.
    void finish()
    {
        if (!pending_.isEmpty())
            takeChunk(pending_);
        // Flushed explicitly because QFile::close ignores a failing flush, and a full disk would
        // then go unreported.
        if (!file_.flush())
            failWriting();
        file_.close();
    }

    // Counts bytes already taken as chunks; those still in pending_ are missing until finish.
    qint64 received() const { return received_; }
    QString digest() const { return QString::fromLatin1(md5_.result().toHex()); }

private:
    [[noreturn]] void failWriting() const
    {
        throw Failure(QStringLiteral("无法写入%1：%2").arg(shownPath_, fileErrorText(file_.fileName(), file_)));
    }

    void takeChunk(const QByteArray &chunk)
    {
        if (!chunk.isEmpty()) {
            if (file_.write(chunk) != chunk.size())
                failWriting();
            md5_.addData(chunk);
            received_ += chunk.size();
        }
        // chunkNumber_ is the index, from 0, of the chunk just taken, so the first progress line
        // comes with the 5001st chunk, at 5,121,024 bytes. The test of size_ keeps percentText
        // from dividing by 0.
        if (chunkNumber_ != 0 && chunkNumber_ % kChunksPerProgressLine == 0 && size_ != 0)
            sink_.plainLine(QStringLiteral("下载完成 %1 %").arg(percentText(received_, size_)));
        ++chunkNumber_;
    }

    ReportSink &sink_;
    QFile file_;
    const QString shownPath_;
    const qint64 size_;
    QByteArray pending_;
    qint64 chunkNumber_ = 0;
    qint64 received_ = 0;
    QCryptographicHash md5_{QCryptographicHash::Md5};
};

// Receives the body into `download`; true when it is complete and its
// digest is `expectedDigest` (hexadecimal in either letter case).
bool receiveInstaller(ReportSink &sink, HttpExchange &exchange, InstallerDownload &download, qint64 size,
                      const QString &expectedDigest)
{
    bool broken = false;
    QByteArray part;
    for (bool more = true; more;) {
        switch (exchange.read(part, 64 * 1024)) {
        case HttpExchange::Read::Data:
            // Stopping is silent: the caller sees false and no line is written.
            if (QThread::currentThread()->isInterruptionRequested())
                return false;
            download.add(part);
            break;
        case HttpExchange::Read::End:
            download.finish();
            more = false;
            break;
        case HttpExchange::Read::Failed:
            broken = true;
            more = false;
            break;
        }
    }

    // Tested before `broken`, so that a transfer cut short is reported whenever its length was
    // announced. finish did not run in that case, so a tail left in pending_ is not counted
    // either.
    if (size != 0 && download.received() != size) {
        sink.plainLine(QStringLiteral("<font color=red>下载不完全</font>"));
        return false;
    }
    // A transfer that broke off where its length was unknown.
    if (broken)
        return false;
    if (size != 0)
        sink.plainLine(QStringLiteral("下载完成 %1 %").arg(percentText(download.received(), size)));
    sink.plainLine(QStringLiteral("<font color=orange>下载文件完成！</font>"));
    sink.plainLine(QStringLiteral("开始校验"));
    if (download.digest().compare(expectedDigest, Qt::CaseInsensitive) != 0) {
        sink.plainLine(QStringLiteral("校验错误"));
        return false;
    }
    return true;
}

} // namespace

// Nothing is thrown for an unreachable server: the problem is the message, with `newer` false, and
// so takes the same path as being up to date.
ReleaseInfo get_latest_release(
const QString &current, const UpdateSettings &settings)
{
    const auto meta = fetchMetaInfo(settings);
    // An answer whose first line is no version is no answer.
    if (!meta || !isVersionNumber(meta->version))
        return {kNetworkProblem, false, current};
    if (isNewerVersion(meta->version, current))
        return {QStringLiteral("获取到最新版本：%1").arg(meta->version), true, meta->version};
    return {QStringLiteral("当前版本%1是最新版本！").arg(current), false, current};
}

bool download_latest_release(ReportSink &sink, const QString &latest, const QString &current,
                             const UpdateSettings &settings)
{
    Q_UNUSED(current);
    // Read again rather than kept from the offer, so the digest is the one published now. `latest`
    // serves only the report line.
    const auto meta = fetchMetaInfo(settings);
    if (!meta || !meta->digest)
        return false;
    const QString expectedDigest = *meta->digest;

    sink.plainLine(line_text(u"<a href=\"%1\">%2</a>")
                       .arg(Markup{settings.releaseFolder().toString(QUrl::FullyEncoded)}, settings.serverName));
    sink.plainLine(QStringLiteral("开始下载 Tabrix %1 ...").arg(latest));

    HttpExchange exchange(settings.releaseFile(kInstaller), settings);
    if (!exchange.waitForHeaders() || exchange.status() != 200)
        return false;
    // A missing Content-Length becomes 0, which turns off the size check and the percentages; the
    // digest still decides. A malformed one is -1 and ends the download before anything is
    // written.
    const qint64 size = exchange.contentLength().value_or(0);
    if (size < 0)
        return false;
    sink.plainLine(QStringLiteral("总大小: %1 MB").arg(double(size) / 1024.0 / 1024.0, 0, 'f', 3));

    // Setup.exe is replaced only by a download whose digest matched; a link
    // called so is replaced, its target never written.
    const QString installer = QDir(settings.workDir).filePath(kInstaller);
    // An installed program's download folder is made by its first update.
    if (!QDir().mkpath(settings.workDir))
        throw Failure(QStringLiteral("无法创建文件夹%1").arg(platform::native_path(settings.workDir)));
    bool verified = false;
    // The callback's result tells write_whole_file whether to keep the scratch file, and
    // `verified` carries it out to this function. `download` lives inside the callback, so its
    // file is closed by the time the callback has returned.
    write_whole_file(installer, AtExistingName::Replace, [&](const QString &scratch) {
        InstallerDownload download(sink, scratch, platform::native_path(installer), size);
        verified = receiveInstaller(sink, exchange, download, size, expectedDigest);
        return verified;
    });
    // Written only now because putting the file in place may still throw.
    if (verified)
        sink.plainLine(QStringLiteral("校验正确"));
    return verified;
}

// Setup.exe is named without a folder, so the script must run in the download folder. `/wait`
// holds the last line back until the installer has ended. The empty "" after `start` is the window
// title; without it, a quoted program path would be taken for the title. `%~1` and `%~2` strip the
// quotes around the arguments.
QByteArray upgradeScript()
{
    // %1 is the program's file, %2 its folder (installer_handover.h). The
    // pause lets the program end before its files are replaced; the
    // installer runs silently into that folder, and the new version starts.
    return QByteArrayLiteral("@echo off\r\n"
                             "if not exist Setup.exe exit \r\n"
                             "ping -n 3 127.0.0.1 >nul\r\n"
                             "start \"\" /wait Setup.exe /S /D=%~2\r\n"
                             "start \"\" /D \"%~2\" \"%~1\"");
}

void run_upgrade(ReportSink &sink, const UpdateSettings &settings)
{
    const QString path = QDir(settings.workDir).filePath(kScript);
    write_whole_file(path, AtExistingName::Replace, [&](const QString &scratch) {
        QFile script(scratch);
        const QByteArray text = upgradeScript();
        // The chain stops at the first step that fails, so the error text read from `script`
        // belongs to that step.
        if (!script.open(QIODevice::WriteOnly) || script.write(text) != text.size() || !script.flush())
            throw Failure(QStringLiteral("无法写入%1：%2").arg(platform::native_path(path), fileErrorText(scratch, script)));
        return true;
    });
    handOverToInstaller(sink, settings.workDir, kScript);
}

ManualUpdate::ManualUpdate(std::shared_ptr<ReportSink> sink, std::shared_ptr<UpdatePrompts> prompts,
                           UpdateSettings settings, QString current, QObject *parent)
    : QObject(parent), sink_(std::move(sink)), prompts_(std::move(prompts)), settings_(std::move(settings)),
      current_(std::move(current))
{
}

ManualUpdate::~ManualUpdate()
{
    // The work uses this object's members, so they must outlive the worker. This thread handles no
    // events while it waits, so the finished handler cannot delete the worker a second time.
    if (worker_) {
        // The exchange sees the request within its polling interval and
        // aborts; the worker then returns.
        worker_->requestInterruption();
        worker_->wait();
        delete worker_;
    }
}

// Stays true until the finished handler has run on this object's thread, slightly longer than the
// work itself.
bool ManualUpdate::exchanging() const
{
    return worker_ != nullptr;
}

void ManualUpdate::start()
{
    runOnWorker([this] { release_ = get_latest_release(current_, settings_); }, &ManualUpdate::offer);
}

// Runs `work` on a new thread, then `then` on this object's thread, or finish if the work failed.
// Only one worker may exist at a time, since worker_ is overwritten here.
void ManualUpdate::runOnWorker(std::function<void()> work, void (ManualUpdate::*then)())
{
    worker_ = QThread::create([this, work = std::move(work)] {
        failed_ = !run_to_failure_line(*sink_, u"更新", work);
    });
    // With `this` as context the handler is queued to this object's thread.
    connect(worker_, &QThread::finished, this, [this, then] {
        // The signal comes shortly before the thread really ends, and deleting a running QThread
        // aborts the program. The wait also makes the worker's writes to failed_ and the results
        // visible here.
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
        if (failed_)
            finish();
        else
            (this->*then)();
    });
    worker_->start();
}

void ManualUpdate::offer()
{
    // The boxes answer later, when this object may be gone; the callbacks then do nothing.
    const QPointer<ManualUpdate> self(this);
    if (!release_.newer) {
        prompts_->inform(release_.message, [self] {
            if (self)
                self->finish();
        });
        return;
    }
    prompts_->ask(QStringLiteral("%1，是否进行更新？").arg(release_.message), [self](bool yes) {
        if (!self)
            return;
        if (yes) {
            self->accepted();
            return;
        }
        self->sink_->plainLine(
            QStringLiteral("<font color=purple>当前使用的版本是%1，我们建议您升级到最新版%2，因为最新版更优秀！</font>")
                .arg(self->current_, self->release_.version));
        self->finish();
    });
}

void ManualUpdate::accepted()
{
    sink_->plainLine(QStringLiteral("<font color=salmon>将要从如下地址下载最新版本：Tabrix %1，下载后会自动更新哦。(^_^ 温馨提示：下载大概需要两分钟左右，休息一下，喝杯茶吧！^_^)</font>")
                         .arg(release_.version));
    sink_->plainLine(QStringLiteral("<a href=\"%1\">GitHub</a>").arg(settings_.releasePage));
    // The time reported in downloaded therefore covers the second meta.info request and the digest
    // check too.
    clock_.start();
    runOnWorker([this] { downloadOk_ = download_latest_release(*sink_, release_.version, current_, settings_); },
                &ManualUpdate::downloaded);
}

// A refused request, a short body and a wrong digest all arrive here as downloadOk_ false. A
// thrown failure, such as a full disk, does not: runOnWorker goes straight to finish.
void ManualUpdate::downloaded()
{
    if (!downloadOk_) {
        sink_->plainLine(QStringLiteral("<font color=red>网络可能有问题导致下载不成功，您可手动访问上面任意地址进行下载安装！</font>"));
        finish();
        return;
    }
    sink_->plainLine(QStringLiteral("共用时：%1 秒").arg(double(clock_.nsecsElapsed()) / 1e9, 0, 'f', 2));
    sink_->plainLine(QStringLiteral("<font color=purple>即将关闭软件，安装新版本！</font>"));
    // The pause lets the user read the lines; the window stays live.
    restartTimer_ = new QTimer(this);
    // The hand-over must run once. The timer is a child of this object, so destroying the object
    // cancels it.
    restartTimer_->setSingleShot(true);
    connect(restartTimer_, &QTimer::timeout, this, &ManualUpdate::handOver);
    restartTimer_->start(settings_.restartDelayMs);
}

void ManualUpdate::handOver()
{
    reportingFailures(*sink_, [this] { run_upgrade(*sink_, settings_); });
    // Reached when the hand-over returned or failed; where the installer started, the process has
    // already ended.
    finish();
}

void ManualUpdate::finish()
{
    emit finished();
}

// Sleeps on the calling thread, so it belongs on a worker. An unreachable server leaves `newer`
// false and so passes without a line.
void run_update_check(ReportSink &sink, const UpdateSettings &settings, const QString &current)
{
    reportingFailures(sink, [&] {
        QThread::msleep(static_cast<unsigned long>(settings.startupDelayMs));
        const ReleaseInfo release = get_latest_release(current, settings);
        if (release.newer)
            sink.plainLine(QStringLiteral("<font color=orange size=5>有新版本%1发布，建议更新。您可使用快捷键 F4 来下载最新版。</font>")
                               .arg(release.version));
    });
}

} // namespace tabrix::update

namespace tabrix {

update::UpdateSettings programUpdateSettings(const QString &settingsFile, const QString &downloadFolder)
{
    update::UpdateSettings settings = update::loadUpdateSettings(settingsFile);
    // Set after loading, so it replaces whatever folder the loaded settings carry.
    settings.workDir = downloadFolder;
    return settings;
}

} // namespace tabrix
