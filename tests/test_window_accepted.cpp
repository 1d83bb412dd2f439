// Accepted findings in the window: 接受此问题… and 取消接受 in a
// finding's context menu change the accepted file and the pane (dimmed and
// marked, the text unchanged), 只显示新问题 hides accepted lines, the status
// bar counts, a damaged accepted file is told and left alone, and
// 导出检查报告… writes the last run's report on a worker.
#include "accepted_findings.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::app;

namespace {

constexpr int kSampleFindings = 17;

// The sample folder checked in the window; each run's findings have come.
struct CheckedSamples : test::CheckedSampleFolder {
    CheckedSamples() { waitForFindings(); }

    void check()
    {
        test::CheckedSampleFolder::check();
        waitForFindings();
    }
    void waitForFindings()
    {
        EXPECT_TRUE(test::waitUntil([&] { return w->lastFindings() != nullptr; }));
    }

    ReportPane *pane() const { return w->pane(); }
    QString acceptedFile() const { return QDir(ids).filePath(kAcceptedFileName); }
    QJsonArray entries() const
    {
        QFile f(acceptedFile());
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()["accepted"].toArray()
                                           : QJsonArray();
    }
    QString status() const { return w->findChild<QLabel *>("label_findings")->text(); }

    // Chooses the finding's entry of its line's context menu; false when
    // the menu has no such entry.
    bool chooseFromMenu(int finding, const char *entry)
    {
        QMenu *menu = test::openLineMenu(pane(), pane()->blockOfFinding(finding));
        if (!menu)
            return false;
        QAction *action = menu->findChild<QAction *>(QLatin1String(entry));
        if (action)
            action->trigger();
        menu->close();
        return action != nullptr;
    }
};

} // namespace

TEST(WindowAccepted, AcceptingAndTakingBackAFindingFromItsContextMenu)
{
    CheckedSamples s;
    ASSERT_EQ(s.w->lastFindings()->findings.size(), std::size_t(kSampleFindings));
    EXPECT_EQ(s.status(), QStringLiteral("新问题 %1 · 已接受 0").arg(kSampleFindings));
    // Every finding has its line; banners have none.
    for (int f = 0; f < kSampleFindings; ++f)
        EXPECT_EQ(s.pane()->placeOfBlock(s.pane()->blockOfFinding(f)), s.w->lastFindings()->findings[f].place);
    EXPECT_EQ(s.pane()->findingOfBlock(0), -1); // the start line
    const QString textBefore = s.w.paneText();

    // A cancelled reason accepts nothing.
    EXPECT_TRUE(s.chooseFromMenu(2, "action_accept_finding"));
    EXPECT_FALSE(QFile::exists(s.acceptedFile()));
    EXPECT_FALSE(s.pane()->isFindingAccepted(2));

    s.w.dialogs->textAnswer = QStringLiteral("载荷专家确认");
    EXPECT_TRUE(s.chooseFromMenu(2, "action_accept_finding"));
    EXPECT_EQ(s.w.dialogs->asked.back().title, QStringLiteral("接受此问题"));
    const QJsonArray one = s.entries();
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0]["reason"].toString(), QStringLiteral("载荷专家确认"));
    EXPECT_EQ(one[0]["text"].toString(), s.w->lastFindings()->findings[2].text);
    EXPECT_TRUE(s.pane()->isFindingAccepted(2));
    EXPECT_EQ(s.status(), QStringLiteral("新问题 %1 · 已接受 1").arg(kSampleFindings - 1));
    // Dimmed and marked over the text: the pane's text, and so the saved
    // results, stay as they were.
    EXPECT_EQ(s.w.paneText(), textBefore);
    // The accepted line's menu offers to take it back, not to accept again.
    EXPECT_FALSE(s.chooseFromMenu(2, "action_accept_finding"));

    // 只显示新问题 hides it, and only it.
    s.w->action("action_new_only")->setChecked(true);
    const QTextDocument *doc = s.pane()->document();
    for (int f = 0; f < kSampleFindings; ++f)
        EXPECT_EQ(doc->findBlockByNumber(s.pane()->blockOfFinding(f)).isVisible(), f != 2) << f;
    EXPECT_TRUE(doc->findBlockByNumber(0).isVisible());

    // The next run finds it accepted, and shows it hidden at once.
    s.check();
    EXPECT_TRUE(s.pane()->isFindingAccepted(2));
    EXPECT_TRUE(s.w->lastFindings()->findings[2].accepted);
    EXPECT_FALSE(doc->findBlockByNumber(s.pane()->blockOfFinding(2)).isVisible());
    s.w->action("action_new_only")->setChecked(false);
    EXPECT_TRUE(doc->findBlockByNumber(s.pane()->blockOfFinding(2)).isVisible());
    EXPECT_EQ(s.status(), QStringLiteral("新问题 %1 · 已接受 1").arg(kSampleFindings - 1));

    EXPECT_TRUE(s.chooseFromMenu(2, "action_unaccept_finding"));
    EXPECT_EQ(s.entries().size(), 0);
    EXPECT_FALSE(s.pane()->isFindingAccepted(2));
    EXPECT_EQ(s.status(), QStringLiteral("新问题 %1 · 已接受 0").arg(kSampleFindings));
}

TEST(WindowAccepted, ADamagedAcceptedFileIsToldAndLeftAlone)
{
    CheckedSamples s;
    const QByteArray damaged = "{\"accepted\": [ {";
    s.folder.write("ids/" + QString(kAcceptedFileName), damaged);
    s.check();
    const QStringList told = s.w.paneLines().filter(QStringLiteral("无法读取已接受的问题文件"));
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(s.status(), QStringLiteral("新问题 %1 · 已接受 0").arg(kSampleFindings));
    s.w.dialogs->textAnswer = QStringLiteral("理由");
    EXPECT_TRUE(s.chooseFromMenu(0, "action_accept_finding"));
    EXPECT_FALSE(s.pane()->isFindingAccepted(0));
    EXPECT_EQ(s.folder.read("ids/" + QString(kAcceptedFileName)), damaged);
}

TEST(WindowAccepted, TheLastRunsReportIsExportedOnAWorker)
{
    CheckedSamples s;
    const QString report = QDir(s.folder.path()).filePath(QStringLiteral("检查报告"));
    s.w.dialogs->saveFile = report; // no extension: an .xlsx workbook
    s.w->action("action_export_findings_report")->trigger();
    EXPECT_TRUE(s.w->busy()); // the work runs on a worker
    EXPECT_TRUE(s.w.finishWork());
    EXPECT_TRUE(QFileInfo(report + ".xlsx").size() > 0);
    EXPECT_EQ(s.w.paneLines().filter(QStringLiteral("检查报告已写到")).size(), 1);

    s.w.dialogs->saveFile = report + ".html";
    s.w->action("action_export_findings_report")->trigger();
    EXPECT_TRUE(s.w.finishWork());
    QFile page(report + ".html");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(page.readAll()).count("<a href=\"file://"), kSampleFindings);

    // Before any run, or after a comparison, there is nothing to export.
    s.w->start_diff_thread(s.ids, s.ids);
    EXPECT_TRUE(s.w.finishRun());
    EXPECT_EQ(s.w->lastFindings(), nullptr);
    s.w->action("action_export_findings_report")->trigger();
    EXPECT_FALSE(s.w->busy());
    EXPECT_EQ(s.w.paneLines().filter(QStringLiteral("还没有可以导出的检查结果")).size(), 1);
}
