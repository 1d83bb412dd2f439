// The findings report's pieces: where a place cell leads, how a place reads,
// the counts per form, and the .html page's escaping.
#include "findings_report.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tabrix;

TEST(FindingsReport, APlaceLinksToItsWorkbookSheetAndCell)
{
    struct Case {
        Place place;
        const char *link;
        const char *shown;
    };
    const Case cases[] = {
        {{"/ids/25.xls", "s", 0, 13, 25}, "file:///ids/25.xls#'s'!Z13", "Z13"},
        {{"/ids/25.xls", "s", 0, 13, -1}, "file:///ids/25.xls#'s'!A13", "第13行"},
        // A quote in the sheet name is doubled, as Excel writes references.
        {{"/ids/25.xls", "it's (2)", 1, 7, 0}, "file:///ids/25.xls#'it''s (2)'!A7", "A7"},
        {{"/ids/25.xls", "s", 0, 0, -1}, "file:///ids/25.xls#'s'!A1", "（整个表单）"},
        {{"/ids/25.xls", {}, -1, 0, -1}, "file:///ids/25.xls", "（整个工作簿）"},
        // The path is a URI: spaces, '#' and Chinese are percent-encoded, so
        // the first '#' is the place's.
        {{"/a b/#单.xls", "s", 0, 2, 1}, "file:///a%20b/%23%E5%8D%95.xls#'s'!B2", "B2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(spreadsheet_link(c.place).value_or("none"), QString::fromUtf8(c.link));
        EXPECT_EQ(report_place_text(c.place), QString::fromUtf8(c.shown));
    }
    EXPECT_FALSE(spreadsheet_link(Place{}).has_value());
}

TEST(FindingsReport, CountsFollowTheFormsInRunOrder)
{
    const auto finding = [](const char *form, bool accepted) {
        return Finding{form, Place{"/ids/x.xls", "s", 0, 1, 0}, "t", "t", accepted};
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
    FindingsReport report{"/ids/<folder>",
                          {Finding{"25", Place{"/ids/a&b.xls", "<sheet>", 0, 3, 2}, "x<b>y</b>&\"q\"\n第二行\x1b", "",
                                   false},
                           Finding{"25", Place{"/ids/a&b.xls", "s", 0, 4, 2}, "ok", "", true}}};
    const QString page = QString::fromUtf8(findings_html(report));
    for (const char *shown : {"/ids/&lt;folder&gt;", "x&lt;b&gt;y&lt;/b&gt;&amp;&quot;q&quot;<br>第二行\\x1b",
                              "a&amp;b.xls", "&lt;sheet&gt;", "<a href=\"file:///ids/a%26b.xls\">C3</a>",
                              "<tr class=\"accepted\">", "<td>已接受</td>", "<td>新问题</td>"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown;
    for (const char *absent : {"<b>", "<sheet>", "\x1b"})
        EXPECT_FALSE(page.contains(QString::fromUtf8(absent))) << absent;
}
