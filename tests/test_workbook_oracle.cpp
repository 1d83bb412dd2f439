// Whole workbooks read from .xls files: every cell text of every sheet must
// match what an independent reader (pandas, see tests/fixtures/
// workbook_model.py) makes of the same file, in both date systems.
#include "test_support.h"
#include "workbook.h"
#include "workbook_json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <ostream>

using namespace tabrix;

namespace {

// Loads .xls fixtures through loadWorkbook and checks what comes out from two sides. One test
// dumps the workbook to JSON, parses that dump back and hands it to expectSameCells together with
// the stored .expected.json of the same stem. The other asks a single workbook directly for its
// form number, metadata, labels and records. Both go from the file on disk to the finished result,
// so a fault in reading shows up here as well as one in dumping or table extraction.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Compares sheet by sheet and cell by cell, so that a failure names the
// place rather than printing two whole dumps.
void expectSameCells(const QJsonObject &expected, const QJsonObject &actual)
{
    const QJsonArray want = expected.value(QStringLiteral("sheets")).toArray();
    const QJsonArray got = actual.value(QStringLiteral("sheets")).toArray();
    // An expectation file that cannot be opened or parsed arrives as an empty object. Without this
    // check, two empty sheet lists would compare equal and the test would pass having compared
    // nothing.
    ASSERT_FALSE(want.isEmpty());
    ASSERT_EQ(got.size(), want.size());
    for (int s = 0; s < want.size(); ++s) {
        const QJsonObject w = want[s].toObject(), g = got[s].toObject();
        const std::string name = w.value(QStringLiteral("name")).toString().toStdString();
        EXPECT_EQ(g.value(QStringLiteral("name")), w.value(QStringLiteral("name")));
        EXPECT_EQ(g.value(QStringLiteral("width")), w.value(QStringLiteral("width"))) << name;
        ASSERT_EQ(g.value(QStringLiteral("height")), w.value(QStringLiteral("height"))) << name;
        const QJsonArray wRows = w.value(QStringLiteral("cells")).toArray();
        const QJsonArray gRows = g.value(QStringLiteral("cells")).toArray();
        ASSERT_EQ(gRows.size(), wRows.size()) << name;
        for (int r = 0; r < wRows.size(); ++r) {
            const QJsonArray wRow = wRows[r].toArray(), gRow = gRows[r].toArray();
            // Fatal, because the column loop indexes both rows by the expected length.
            ASSERT_EQ(gRow.size(), wRow.size()) << name << " row " << r;
            for (int c = 0; c < wRow.size(); ++c)
                EXPECT_EQ(gRow[c].toString().toStdString(), wRow[c].toString().toStdString())
                    << name << " grid row " << r << " column " << c;
        }
    }
}

TEST(WorkbookOracle, CellTextsMatchAnIndependentReader)
{
    for (const char *stem : {"workbook_model", "workbook_model_1904"}) {
        SCOPED_TRACE(stem);
        const QString xls = test::fixturePath(QString::fromLatin1(stem) + QStringLiteral(".xls"));
        const Workbook wb = loadWorkbook(xls);
        EXPECT_EQ(wb.path, xls);
        const QJsonObject actual = QJsonDocument::fromJson(dumpWorkbookJson(wb)).object();
        // A fatal assertion inside expectSameCells returns from that function only, so the 1904
        // workbook is still compared after the first one has failed.
        expectSameCells(readJson(test::fixturePath(QString::fromLatin1(stem) + QStringLiteral(".expected.json"))),
                        actual);
    }
}

TEST(WorkbookOracle, FormSheetFromAFile)
{
    const Workbook wb = loadWorkbook(test::fixturePath(QStringLiteral("workbook_model.xls")));
    EXPECT_EQ(wb.formNumber(), QStringLiteral("31"));
    // Must stop the test here: front() on an empty vector is undefined.
    ASSERT_GE(wb.sheets.size(), 1u);
    const SheetGrid &g = wb.sheets.front();
    EXPECT_TRUE(hasFormWidth(g));
    EXPECT_EQ(g.labelRowFirstText(), QStringLiteral("接口数据单31"));
    EXPECT_EQ(g.metadata(0, 27), QStringLiteral("设备名称甲"));
    EXPECT_EQ(g.metadata(0, 34), QStringLiteral("第1页，共3页"));
    EXPECT_EQ(g.metadata(6, 5), QStringLiteral("PK01"));
    EXPECT_EQ(g.metadata(0, 1), QStringLiteral("512.0"));

    // Column Z holds one space only and disappears; AU holds something in
    // the closing row and stays, without a label.
    const Table t = extractTable(g, 12);
    EXPECT_EQ(t.labels(), (QStringList{QStringLiteral("序号"), QStringLiteral("路号(B)"), QStringLiteral("代号"),
                                       QStringLiteral("值"), QStringLiteral("值"), QStringLiteral("nan")}));
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.record(0).text(QStringLiteral("序号")), QStringLiteral("1"));
    EXPECT_EQ(t.record(0).text(QStringLiteral("值")), QStringLiteral("7"));
    // Two columns share the label 值, so looking up by name is not tied to one position: in this
    // record text(3) is "nan" while the name gives "right".
    EXPECT_EQ(t.record(1).text(QStringLiteral("值")), QStringLiteral("right"));
    EXPECT_EQ(t.record(1).text(QStringLiteral("路号(B)")), QStringLiteral("2"));
    EXPECT_EQ(t.record(1).text(3), QStringLiteral("nan"));
}

} // namespace
