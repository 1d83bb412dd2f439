// How tabrix-check shows one write to a person: markup of the report lines
// rendered as the output pane renders it.
#include "rich_text.h"

#include <gtest/gtest.h>

using tabrix::cli::renderWrite;

TEST(RenderWrite, PlainTextAsThePaneShowsIt)
{
    struct Case {
        const char *write;
        const char *shown;
    };
    const Case cases[] = {
        {"<font color=red>不存在路径: /d</font>", "不存在路径: /d"},
        {"<font color=#E13661 size=5>检索到</font>", "检索到"},
        {"<font color=salmon>*   单号25  :路径'x'</font>", "* 单号25 :路径'x'"},
        {"x<br>y", "x\ny"},
        {"x <br> y", "x\ny"},
        {"选择成功：\n\n/d", "选择成功： /d"},
        {"\n", ""},
        {"", ""},
        {"不是以'大于号&gt;'开始 &lt;255", "不是以'大于号>'开始 <255"},
        {"&nbsp;&nbsp;<font color=tomato>原因</font>", "  原因"},
        {"a&amp;b &unknown; & c", "a&b &unknown; & c"},
        {"<255 lost", ""},          // an unescaped "<" swallows the rest
        {"limit <255> kept", "limit kept"},
        {"<a href=\"file:///d/x.xlsx\">x.xlsx</a>", "x.xlsx (file:///d/x.xlsx)"},
        {"<font size=6><a href='/d'>打开</a></font>", "打开 (/d)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(renderWrite(QString::fromUtf8(c.write), false).toStdString(), c.shown) << c.write;
}

TEST(RenderWrite, TerminalColoursFollowTheMarkup)
{
    EXPECT_EQ(renderWrite("<font color=red>x</font>y", true).toStdString(),
              "\x1b[0m\x1b[38;2;255;0;0mx\x1b[0my");
    EXPECT_EQ(renderWrite("<font color=#03F0D4 size=5>ok</font>", true).toStdString(),
              "\x1b[0m\x1b[1m\x1b[38;2;3;240;212mok\x1b[0m");
    // Nested fonts keep the outer colour; an unclosed font is reset at the end.
    EXPECT_EQ(renderWrite("<font color=red>a<font size=6>b</font>c", true).toStdString(),
              "\x1b[0m\x1b[38;2;255;0;0ma\x1b[0m\x1b[1m\x1b[38;2;255;0;0mb\x1b[0m\x1b[38;2;255;0;0mc\x1b[0m");
}

// Human output shows control characters of the text as escapes, whether
// they stand in the write or come from an entity; tab and line feed stay
// white space, a surrogate pair stays one character.
TEST(RenderWrite, ControlCharactersShownAsEscapes)
{
    using tabrix::cli::Controls;
    struct Case {
        QString write;
        QString kept;  // Controls::Keep
        QString shown; // Controls::Show
    };
    const QChar lone(0xDC00);
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const Case cases[] = {
        {QString::fromUtf16(u"a\x1b[2Jb"), QString::fromUtf16(u"a\x1b[2Jb"), "a\\x1b[2Jb"},
        {QString::fromUtf16(u"\x01\x1f\x7f\x80\x9b"), QString::fromUtf16(u"\x01\x1f\x7f\x80\x9b"),
         "\\x01\\x1f\\x7f\\x80\\x9b"},
        {"a&#x1b;b&#155;", QString::fromUtf16(u"a\x1b" "b\x9b"), "a\\x1bb\\x9b"},
        {"a\tb\nc\rd", "a b c d", "a b c d"},
        {"x" + QString(lone) + "y" + pair, "x" + QString(lone) + "y" + pair, "x\\udc00y" + pair},
        {"<font color=red>\x1b" "c</font>", QString::fromUtf16(u"\x1b" "c"), "\\x1bc"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(renderWrite(c.write, false, Controls::Keep), c.kept);
        EXPECT_EQ(renderWrite(c.write, false, Controls::Show), c.shown);
    }
    // The terminal colours of the markup itself are still sent.
    EXPECT_EQ(renderWrite("<font color=red>\x1b</font>", true, Controls::Show).toStdString(),
              "\x1b[0m\x1b[38;2;255;0;0m\\x1b\x1b[0m");
}

TEST(RenderWrite, RawKeepsAllButLoneSurrogates)
{
    const QString pair = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(tabrix::cli::showLoneSurrogates(QString::fromUtf16(u"\x1b") + QChar(0xD800) + pair + QChar(0xDFFF)),
              QString::fromUtf16(u"\x1b") + "\\ud800" + pair + "\\udfff");
}
