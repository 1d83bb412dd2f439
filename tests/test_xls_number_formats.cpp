// Which number formats make a number cell a date.
#include "xls/number_formats.h"

#include <gtest/gtest.h>

using tabrix::xls::isBuiltinDateFormat;
using tabrix::xls::isDateFormatString;

TEST(NumberFormats, FormatCodes)
{
    struct Case {
        const char *code;
        bool isDate;
    };
    const Case cases[] = {
        {"yyyy-mm-dd", true},
        {"YYYY-MM-DD", true},
        {"hh:mm:ss", true},
        {"h:mm AM/PM", true},
        {"yyyy-mm-dd hh:mm:ss.000", true},
        {"[h]:mm:ss", true},
        {"[mm]:ss", true},
        {"[ss]", true},
        {"yyyy\"年\"m\"月\"d\"日\"", true},
        {"yyyy年m月d日", true},
        {"[$-804]yyyy/m/d;@", true},
        {"[DBNum1][$-804]m\"月\"d\"日\"", true},
        {"[Red]dd/mm/yyyy", true},
        {"d-mmm-yy", true},
        {"General", false},
        {"general", false},
        {"[Red]General", false},
        {"0.00", false},
        {"#,##0", false},
        {"0%", false},
        {"@", false},
        {"[Red]0.00", false},
        {"0.00\"m\"", false},        // quoted letters
        {"\"Date: \"0", false},
        {"\\d0.0", false},           // escaped letter
        {"0_h", false},              // padding character
        {"*s0", false},              // fill character
        {"[$-804]0.00", false},      // locale section
        {"[>=100]0;0", false},       // condition section
        {"#,##0.00_);[Red](#,##0.00)", false},
        {"0.00E+00", false},
        {"# ?/?", false},
        {"", false},
        {"\"unterminated", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isDateFormatString(QString::fromUtf8(c.code)), c.isDate) << c.code;
}

TEST(NumberFormats, BuiltinIndexes)
{
    // 14 m/d/yy, 22 m/d/yy h:mm, 31 yyyy"年"m"月"d"日", 32 h"时"mm"分", 45 mm:ss,
    // 47 mm:ss.0, 57 yyyy"年"m"月" (Chinese Excel); the rest show numbers or text.
    for (int i : {14, 18, 22, 27, 31, 32, 36, 45, 47, 50, 57, 58})
        EXPECT_TRUE(isBuiltinDateFormat(i)) << i;
    for (int i : {0, 1, 2, 9, 13, 23, 26, 37, 44, 48, 49, 59, 163, 164})
        EXPECT_FALSE(isBuiltinDateFormat(i)) << i;
}
