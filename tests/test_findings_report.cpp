// The findings report's pieces: where a place cell leads, how a place reads,
// the counts per form, and the .html page's escaping.
#include "findings_report.h"
#include "platform.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tabrix;

namespace {

// A path absolute on this system, below its root: "/ids/25.xls" on Linux,
// "C:\ids\25.xls" on Windows (a path without a drive is not absolute there).
QString rooted(const char *belowRoot)
{
    return platform::native_path((platform::is_windows() ? QStringLiteral("C:/") : QStringLiteral("/")) +
                                 QString::fromUtf8(belowRoot));
}

// The link of rooted(x) is kRootUri followed by x percent-encoded.
const QString kRootUri = platform::is_windows() ? QStringLiteral("file:///C:/") : QStringLiteral("file:///");

} // namespace

TEST(FindingsReport, APlaceLinksToItsWorkbookSheetAndCell)
{
    struct Case {
        Place place;
        const char *link; // after the root's URI
        const char *shown;
    };
    const Case cases[] = {
        {{rooted("ids/25.xls"), "s", 0, 13, 25}, "ids/25.xls#'s'!Z13", "Z13"},
        {{rooted("ids/25.xls"), "s", 0, 13, -1}, "ids/25.xls#'s'!A13", "第13行"},
        // A quote in the sheet name is doubled, as Excel writes references.
        {{rooted("ids/25.xls"), "it's (2)", 1, 7, 0}, "ids/25.xls#'it''s (2)'!A7", "A7"},
        {{rooted("ids/25.xls"), "s", 0, 0, -1}, "ids/25.xls#'s'!A1", "（整个表单）"},
        {{rooted("ids/25.xls"), {}, -1, 0, -1}, "ids/25.xls", "（整个工作簿）"},
        // The path is a URI: spaces, '#' and Chinese are percent-encoded, so
        // the first '#' is the place's.
        {{rooted("a b/#单.xls"), "s", 0, 2, 1}, "a%20b/%23%E5%8D%95.xls#'s'!B2", "B2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(spreadsheet_link(c.place).value_or("none"), kRootUri + QString::fromUtf8(c.link));
        EXPECT_EQ(report_place_text(c.place), QString::fromUtf8(c.shown));
    }
    EXPECT_FALSE(spreadsheet_link(Place{}).has_value());
}

TEST(FindingsReport, CountsFollowTheFormsInRunOrder)
{
    const auto finding = [](const char *form, bool accepted) {
        return Finding{form, Place{rooted("ids/x.xls"), "s", 0, 1, 0}, "t", "t", accepted};
    };
    const std::vector<FormCount> counts =
        count_by_form({finding("31", false), finding("25", true), finding("31", true), finding("31", false)});
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].form, "31");
    EXPECT_EQ(counts[0].found, 3);
    EXPECT_EQ(counts[0].accepted, 1);
    EXPECT_EQ(counts[1].form, "25");
    EXPECT_EQ(counts[1].accepted, 1);
}

TEST(FindingsReport, TheHtmlPageEscapesEveryText)
{
    FindingsReport report{rooted("ids/<folder>"),
                          {Finding{"25", Place{rooted("ids/a&b.xls"), "<sheet>", 0, 3, 2},
                                   "x<b>y</b>&\"q\"\n第二行\x1b", "", false},
                           Finding{"25", Place{rooted("ids/a&b.xls"), "s", 0, 4, 2}, "ok", "", true}}};
    const QString page = QString::fromUtf8(findings_html(report));
    const QStringList shown = {rooted("ids/").toHtmlEscaped() + "&lt;folder&gt;",
                               QString::fromUtf8("x&lt;b&gt;y&lt;/b&gt;&amp;&quot;q&quot;<br>第二行\\x1b"),
                               "a&amp;b.xls", "&lt;sheet&gt;", "<a href=\"" + kRootUri + "ids/a%26b.xls\">C3</a>",
                               "<tr class=\"accepted\">", QString::fromUtf8("<td>已接受</td>"),
                               QString::fromUtf8("<td>新问题</td>")};
    for (const QString &text : shown)
        EXPECT_TRUE(page.contains(text)) << text.toStdString();
    for (const char *absent : {"<b>", "<sheet>", "\x1b"})
        EXPECT_FALSE(page.contains(QString::fromUtf8(absent))) << absent;
}
