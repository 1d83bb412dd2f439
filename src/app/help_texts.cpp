/*
 * Builds the window's fixed Chinese texts and the system description of the about box. The usage,
 * about and welcome texts are literals whose placeholders are filled at each call; aboutText draws
 * on systemIdentification and organisationName, and placeholderText shares the latter. The motto
 * list is built once and kept.
 */
#include "help_texts.h"

#include "platform.h"
#include "version.h"

#include <QtGlobal>

namespace tabrix::app {

namespace {

// The bytes are UTF-8, so usageText reads them with fromUtf8; Latin-1 would garble the Chinese
// part.
const char kDataEntryTool[] = "IDS填报系统";

// name='value', the value quoted as a text literal of a script language
// would show it.
QString field(const char *name, const QString &value)
{
    // Double quotes are chosen when the value holds an apostrophe and no double quote. So it's
    // becomes "it's", while a value holding both kinds, or neither, gets single quotes.
    const QChar quote = value.contains(QLatin1Char('\'')) && !value.contains(QLatin1Char('"'))
                            ? QLatin1Char('"')
                            : QLatin1Char('\'');
    QString escaped = value;
    // Backslashes are doubled before the quotes are escaped; the other way round, the backslash
    // put before a quote would itself be doubled. A value a\b shows as 'a\\b'.
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // With double quotes around it the value needs no quote escaped, as that form is chosen for
    // values without any. In single quotes, it's "x" shows as 'it\'s "x"'.
    if (quote == QLatin1Char('\''))
        escaped.replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1String(name) + QLatin1Char('=') + quote + escaped + quote;
}

} // namespace

QString usageText()
{
    // The %1 in step 3 of the instructions takes the tool's name. Because of the arg call, another
    // percent sign followed by a digit in this text would count as a placeholder too.
    return QStringLiteral(
               "\n"
               "本软件的开发初衷是快速、方便、全面的检测IDS表。本软件基于excel版的ids进行检查，可对25、27.1、27.2、27.3、27.4、30、31分别各单检查，也可进行多单联合检查，如27.1、27.2、27.3、27.4联合检查，29、30单联合检查，30、31单联合检查。其中，各检查内容包括：\n"
               "1）25单路号连续性，路号与数据类型一致性，一个sheet中参数代号的重复性检查，路号与显示格式、值类型、起始位、结束位、值、下限、上限一致性检查，换行符空格检测；检查多个子代号的情况下，起始位和结束位是否连续；整单参数代号重复性\n"
               "2）27.1单换行符空格检测，注入代号与标识域、数据类型标识符、载荷子系统标识符一致性；\n"
               "3）27.2单换行符空格检测，注入代号与标识域、数据类型标识符、载荷子系统标识符一致性，字节数、值类型、值、下限和上限一致性，功能标识取值检测，事件参数说明字数限制检查；\n"
               "4）27.3单换行符空格检测，注入代号与标识域、数据类型标识符、载荷子系统标识符一致性；\n"
               "5）27.4单换行符空格检测，注入代号与标识域、数据类型标识符、载荷子系统标识符一致性；\n"
               "6）30单起始字节和结束字节是否前后行匹配、数据段长度是否正确；\n"
               "7）31单路号连续性，路号与数据类型一致性，一个sheet中参数代号的重复性检查，路号与显示格式、值类型、起始位、结束位、值、下限、上限一致性检查，换行符空格检测，路号、参数代号一致性，数据长度与路号一致性；检查多个子代号的情况下，起始位和结束位是否连续；整单参数代号重复性\n"
               "8）27.1、27.2、27.3、27.4单联合检查注入代号与指令数据长度整体一致性；27.1、27.2单联合检查事件字节数是否超出指令数据长度；\n"
               "9）29、30单联合检查30单的包代号、包标识、包长度是否与29单一致；\n"
               "10）30、31单联合检查30单和31单的包代号、包长度的整体一致性。\n"
               "\n"
               "本软件的使用方法如下：\n"
               "1）解压缩，查看使用说明；\n"
               "2）安装软件；\n"
               "3）利用%1进行导出的各单ids的excel文件，建议导出25、27.1、27.2、27.3、27.4、29、30、31单；\n"
               "4）将导出的文件放到一个文件夹下；\n"
               "5）运行软件，选择该文件夹（进行多单联合检查）或者该文件夹下单个excel文件（进行指定单检查），可在软件界面的最下面查看选择的目录，确认是否正确；\n"
               "6）点击开始检查；\n"
               "7）检查结果在主界面上查看；\n"
               "8）点击编辑菜单，可筛选某些类型的检查；\n"
               "9）点击运行，然后点击设置最大字数，可设置检查27.2单事件参数说明的最大字数。\n"
               "10）查看菜单，可查看二进制码值。\n"
               "11）导出菜单，可导出每单相关信息。\n"
               "    ")
        .arg(QString::fromUtf8(kDataEntryTool));
}

QString notesText()
{
    // No arg call follows, so a percent sign in this text would show as written.
    return QStringLiteral(
        "\n"
        "使用请注意：\n"
        "1）请不要对导出的excel文件进行人为修改，修改可能导致检查结果有误；\n"
        "2）软件检查结果报警属于一种提示，有可能不是错误但怀疑其可能有错，或导出的excel问题，需载荷负责人再次确认；\n"
        "3）软件检查结果不代表ids表中所有问题都进行了报警，但大部分问题都进行了报警，请载荷负责人再次认真排查；\n"
        "4）软件对25单、31单显示格式为十六进制，值类型为字节/范围的上下限允许填充\"/\"；对含有公式的参数不校对取值是否超过路号。\n"
        "    ");
}

QString systemIdentification()
{
    // Asked once, so that the six fields come from the same reading.
    const platform::SystemIdentity id = platform::system_identity();
    const QStringList fields{
        field("system", id.system),   field("node", id.node),       field("release", id.release),
        field("version", id.version), field("machine", id.machine), field("processor", id.processor),
    };
    return fields.join(QLatin1String(", "));
}

QString aboutText()
{
    // The four values go in with one arg call, which scans the text once: a percent sign and digit
    // inside the system description are not filled again. %4 stands twice and takes the
    // organisation's name in both places. qVersion gives the Qt loaded at run time, which can
    // differ from the one compiled against.
    return QStringLiteral("Tabrix %1\n\n"
                          "Powered by Qt %2\n\n"
                          "Current System Runtime Version: \n%3\n\n"
                          "版权所有：%4\n\n"
                          "作者：%4 VEMA 团队")
        .arg(programVersion(), QString::fromLatin1(qVersion()), systemIdentification(), organisationName());
}

QString organisationName()
{
    // The about and welcome texts take the name from here. The mottos spell it out themselves, so
    // a new name must be entered there as well.
    return QStringLiteral("云岭空间载荷研究所");
}

QString placeholderText()
{
    return QStringLiteral("欢迎使用%1（VEMA）研发的接口数据单IDS检查软件Tabrix，一切准备完备，让我们开始吧！")
        .arg(organisationName());
}

const QStringList &mottos()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The window draws an index from the list's size, which means entries can be added
    // freely but the list must not become empty.
    static const QStringList list{
        QStringLiteral("天行健，君子以自强不息"),
        QStringLiteral("地势坤，君子以厚德载物"),
        QStringLiteral("业精于勤，荒于嬉；行成于思，毁于随"),
        QStringLiteral("千里之行，始于足下"),
        QStringLiteral("不积跬步，无以至千里；不积小流，无以成江海"),
        QStringLiteral("锲而不舍，金石可镂"),
        QStringLiteral("宝剑锋从磨砺出，梅花香自苦寒来"),
        QStringLiteral("少壮不努力，老大徒伤悲"),
        QStringLiteral("书山有路勤为径，学海无涯苦作舟"),
        QStringLiteral("有志者，事竟成"),
        QStringLiteral("狭路相逢勇者胜"),
        QStringLiteral("勇者不惧，知者不惑，仁者不忧"),
        QStringLiteral("志不强者智不达"),
        QStringLiteral("苟日新，日日新，又日新"),
        QStringLiteral("博学之，审问之，慎思之，明辨之，笃行之"),
        QStringLiteral("路漫漫其修远兮，吾将上下而求索"),
        QStringLiteral("长风破浪会有时，直挂云帆济沧海"),
        QStringLiteral("会当凌绝顶，一览众山小"),
        QStringLiteral("欲穷千里目，更上一层楼"),
        QStringLiteral("千磨万击还坚劲，任尔东西南北风"),
        QStringLiteral("不畏浮云遮望眼，自缘身在最高层"),
        QStringLiteral("沉舟侧畔千帆过，病树前头万木春"),
        QStringLiteral("山重水复疑无路，柳暗花明又一村"),
        QStringLiteral("纸上得来终觉浅，绝知此事要躬行"),
        QStringLiteral("问渠那得清如许，为有源头活水来"),
        QStringLiteral("黑发不知勤学早，白首方悔读书迟"),
        QStringLiteral("人生自古谁无死，留取丹心照汗青"),
        QStringLiteral("九天揽月，一丝不苟"),
        QStringLiteral("严谨细实，万无一失"),
        QStringLiteral("一次做对，次次做对"),
        QStringLiteral("精益求精，追求卓越"),
        QStringLiteral("细节决定成败，质量成就未来"),
        QStringLiteral("VEMA，一起把IDS做到零差错"),
        QStringLiteral("团结协作，勇攀高峰"),
        QStringLiteral("云岭空间载荷研究所"),
        QStringLiteral("云岭空间载荷研究所载荷软件室"),
        QStringLiteral("云岭空间载荷研究所，始建于1998年10月"),
        QStringLiteral("求实、创新、协作、奉献"),
        QStringLiteral("星辰大海，载荷先行"),
    };
    return list;
}

} // namespace tabrix::app
