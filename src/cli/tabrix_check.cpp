// tabrix-check: one check run from the command line, as the application's
// check worker performs it; also a JSON view of how a workbook is read.
#include "accepted_findings.h"
#include "background_release.h"
#include "check_run.h"
#include "diff_output.h"
#include "errors.h"
#include "failure_boundary.h"
#include "export_run.h"
#include "findings_report.h"
#include "findings_sink.h"
#include "format.h"
#include "memory_setup.h"
#include "report.h"
#include "output_sinks.h"
#include "platform.h"
#include "path_kind.h"
#include "rich_text.h"
#include "scope.h"
#include "sheet_cells.h"
#include "show_cells.h"
#include "version.h"
#include "workbook.h"
#include "workbook_json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace {

using namespace tabrix;

enum Exit { ExitCompleted = 0, ExitFailed = 1, ExitUsage = 2, ExitNewFindings = 3 };

const char kHelpBeforeSwitches[] =
    "用法：\n"
    "  tabrix-check [--raw | --json] [--disable 开关[,开关...]] [--max-cap-len N]\n"
    "               [--report 报告文件] [--accept [--reason 理由]] [--new-only]\n"
    "               [--fail-on-findings] 路径\n"
    "  tabrix-check [--raw | --json] --export ccsds|page31|page27 路径\n"
    "  tabrix-check --dump 文件\n"
    "  tabrix-check [--json] --show 文件 --sheet 表单名 --cell 单元格 | --row 行号\n"
    "  tabrix-check [--json] --diff 旧路径 新路径\n"
    "  tabrix-check --help | --version\n"
    "\n"
    "对一个IDS导出的EXCEL文件或文件夹做一次完整检查，与主界面的“开始检查”相同，\n"
    "检查结果逐行写到标准输出。\n"
    "\n"
    "路径：\n"
    "  文件夹    检查其中（不含子文件夹）名称以 xls 结尾（不分大小写）的所有IDS表，\n"
    "            按单号依次检查，再做各单之间的联合检查\n"
    "  文件      只检查这一个IDS表（扩展名须为 .xls）\n"
    "\n"
    "选项：\n"
    "  --raw                 原样输出每一次写出的文字（含富文本标记，UTF-8），\n"
    "                        每次写出之间不加任何内容；供脚本和测试比对\n"
    "                        不加此项时按输出窗格的样子显示：颜色在终端中显示为\n"
    "                        终端颜色（输出到管道或文件时为纯文本），链接显示为\n"
    "                        “文字 (地址)”，&lt; &gt; &nbsp; 还原为字符，<br> 换行，\n"
    "                        每次写出后换行（相邻两条报告行之间空一行）；\n"
    "                        有位置的报告行在行尾以浅色注明位置：‹工作簿 › 表单 › 单元格›；\n"
    "                        单元格文字和表单名称中的控制字符（制表符和换行以外的\n"
    "                        C0控制字符、DEL、C1控制字符）显示为 \\x1b 这样的转义，\n"
    "                        不会送到终端。--raw 原样输出它们；孤立的代理项在各种\n"
    "                        输出中都写作 \\ud800 这样的转义\n"
    "  --json                每条报告行输出一个JSON对象（JSON Lines）：\n"
    "                        text（显示的文字）、markup（原样写出的文字）、workbook、\n"
    "                        sheet、sheet_index、row（Excel行号）、column（列字母），\n"
    "                        未知的位置为 null；检查因错误中止时最后一个对象带\n"
    "                        \"failure\": true；控制字符按JSON的规则转义（\\u001b）\n"
    "  --disable 开关[,...]  关闭检查开关，可多次给出。开关名称：\n";
// Here the help lists the check switches, one a line.
const char kHelpAfterSwitches[] =
    "                        默认全部开启\n"
    "  --max-cap-len N       27.2单参数说明最大字数，-2147483647 到 2147483647，默认 1000\n"
    "  --report 报告文件     检查之外，把本次检查的问题（不含标题行和结束行）写成\n"
    "                        检查报告，格式按扩展名：.xlsx（第一个工作表“各单统计”\n"
    "                        为各单的问题数；第二个“问题列表”每个问题一行：序号、\n"
    "                        单号、工作簿、表单、位置、问题、状态（新问题/已接受），\n"
    "                        位置是打开该工作簿并转到该单元格的链接）或 .html\n"
    "                        （独立的网页，不含脚本和外部资源，位置是 file: 链接）；\n"
    "                        已有的同名文件被替换\n"
    "  --accept              检查后接受本次所有尚未接受的问题，记入已接受的问题\n"
    "                        文件 tabrix-accepted.json（在检查的文件夹中；检查一个\n"
    "                        工作簿时在它旁边），并说明新接受了几个\n"
    "  --reason 理由         --accept 记下的接受理由\n"
    "  --new-only            不输出已接受的问题（标题行和结束行照常输出）；\n"
    "                        不能与 --raw 同时给出\n"
    "  --fail-on-findings    检查进行到结束且有未接受的问题时退出码为 3\n"
    "\n"
    "                        已接受的问题：一个问题由单号、工作簿文件名、表单名\n"
    "                        和问题文字确定（与行号无关），相同的问题按个数对应。\n"
    "                        人读的输出在已接受问题的位置后标“（已接受）”，并在\n"
    "                        最后写出“新问题 N · 已接受 M”和本次没有出现的已接受\n"
    "                        问题；--json 的每个问题带 \"accepted\": true 或 false；\n"
    "                        --raw 的输出不变。无法读取的已接受问题文件在标准错误\n"
    "                        输出一行说明，所有问题按新问题处理，该文件不会被改写。\n"
    "                        --raw 和 --json 时，报告和接受的说明写到标准错误输出\n"
    "  --export 导出         与主界面“导出”菜单相同，导出的.xlsx文件写到IDS表所在的\n"
    "                        文件夹，报告行与检查相同（--raw、--json 同样适用）：\n"
    "                          ccsds   导出31单CCSDS和载荷源包信息（路径：31单或其文件夹）\n"
    "                          page31  导出31单所属包对应页码信息（路径：31单或其文件夹）\n"
    "                          page27  导出27单注入代号页码信息（路径：含27.1～27.4单的文件夹）\n"
    "  --dump 文件           以一个JSON对象输出程序读到的工作簿（各表单的名称、宽度、\n"
    "                        高度和单元格文字）；无法读取时在标准错误输出一行说明\n"
    "  --show 文件           显示工作簿中一处位置周围的单元格：上下各3行、左右各3列\n"
    "                        （只给行号时为该行的A～H列），排成对齐的表格，\n"
    "                        该单元格用 [ ] 标出，该行行首标 >；中日韩文字按两格宽\n"
    "                        计算；单元格中显示的文字与检查结果引用的相同（没有值\n"
    "                        的单元格显示为空），超过24格宽的文字截短并以…结尾。\n"
    "                        加 --json 时输出一个JSON对象：workbook、sheet、\n"
    "                        sheet_index、row、column（只给行号时为 null）、\n"
    "                        columns（列字母）、rows（每行的 row 和 texts）\n"
    "  --sheet 表单名        --show 的表单（工作表）名称，须完全相同\n"
    "  --cell 单元格         --show 的单元格，如 Z13（第1行是标签行）\n"
    "  --row 行号            --show 的Excel行号，显示该行\n"
    "  --diff 旧 新          对比IDS的两个版本（两个文件夹，或同一单的两个工作簿）：\n"
    "                        按参数代号、注入代号、包代号等把两版的记录一一对应，\n"
    "                        列出新增、删除、修改（旧文字、新文字）和移动的记录，\n"
    "                        按单号分组，每行注明旧版和新版中的位置；加 --json 时\n"
    "                        每处差别输出一个JSON对象：form、change（added、removed、\n"
    "                        changed、moved）、key、field、old、new、old_place、\n"
    "                        new_place\n"
    "  --help                显示本说明\n"
    "  --version             显示程序版本\n"
    "\n"
    "退出码：\n"
    "  0  检查进行到结束（发现问题不算错误；--fail-on-findings 时所有问题都已接受）；\n"
    "     导出进行到结束（含“信息提取未完成”和找不到所需IDS表）；--dump 成功\n"
    "  1  检查或导出因错误中止，错误说明是最后一行；--dump 或 --show 无法读取文件；\n"
    "     路径存在但无法读取（设备、管道、套接字、链接循环、没有权限的文件夹）；\n"
    "     检查报告无法写出；--accept 无法读取或写出已接受的问题文件\n"
    "  2  命令行用法错误；--show 的表单或单元格不存在；\n"
    "     要检查、导出、--dump 或 --show 的路径不存在（报告行照常写出：\n"
    "     检查时为“请确定是否正确打开文件或文件夹…”，导出时为“不存在路径”）\n"
    "  3  --fail-on-findings：检查进行到结束，有未接受的问题\n"
    "  --diff 时：0 两个版本没有差别，1 有差别，2 用法错误、路径不存在、无法读取或无法对比\n";

// The help: the check switches by name and menu text between its two parts.
QByteArray helpText()
{
    QByteArray text(kHelpBeforeSwitches);
    for (const CheckSwitch &s : checkSwitches())
        text += QByteArray(26, ' ') + QByteArray(s.name).leftJustified(17) + s.text + '\n';
    return text + kHelpAfterSwitches;
}

// What a check run does with its findings besides writing its lines.
struct FindingsOptions {
    std::optional<QString> report;
    std::optional<QString> reason;
    bool accept = false;
    bool newOnly = false;
    bool failOnFindings = false;
};

// The findings options: switches, and options that take a value once.
struct FindingsSwitch {
    const char *name;
    bool FindingsOptions::*flag;
};
const FindingsSwitch kFindingsSwitches[] = {
    {"--accept", &FindingsOptions::accept},
    {"--new-only", &FindingsOptions::newOnly},
    {"--fail-on-findings", &FindingsOptions::failOnFindings},
};
struct FindingsValue {
    const char *name;
    std::optional<QString> FindingsOptions::*value;
};
const FindingsValue kFindingsValues[] = {
    {"--report", &FindingsOptions::report},
    {"--reason", &FindingsOptions::reason},
};

// What one call of the program does. --report, --accept, --reason,
// --new-only and --fail-on-findings belong to a check.
enum class Mode { Check, Export, Dump, Show, Diff, Help, Version };

// Options that the modes accept or refuse together.
enum OptionGroup : unsigned {
    RawOutput = 1u << 0,   // --raw
    JsonOutput = 1u << 1,  // --json
    Switches = 1u << 2,    // --disable, --max-cap-len
    Findings = 1u << 3,    // --report, --accept, --reason, --new-only, --fail-on-findings
    ExportOption = 1u << 4, // --export
    DumpOption = 1u << 5,  // --dump
    ShowOption = 1u << 6,  // --show
    ShowPlace = 1u << 7,   // --sheet, --cell, --row
    DiffOption = 1u << 8,  // --diff
    Paths = 1u << 9,       // the paths after the options
};

// Every option and its group.
struct OptionSpec {
    const char *name;
    OptionGroup group;
};
const OptionSpec kOptionSpecs[] = {
    {"--raw", RawOutput},     {"--json", JsonOutput},   {"--disable", Switches},
    {"--max-cap-len", Switches}, {"--report", Findings}, {"--accept", Findings},
    {"--reason", Findings},   {"--new-only", Findings}, {"--fail-on-findings", Findings},
    {"--export", ExportOption}, {"--dump", DumpOption}, {"--show", ShowOption},
    {"--sheet", ShowPlace},   {"--cell", ShowPlace},    {"--row", ShowPlace},
    {"--diff", DiffOption},
};

struct Options {
    Mode mode = Mode::Check;
    unsigned given = 0; // the groups of the options given
    bool raw = false;
    bool json = false;
    Scope scope;
    std::optional<QString> dump;
    std::optional<QString> show;
    std::optional<QString> sheet;
    std::optional<QString> cell;
    std::optional<int> row;
    std::optional<ExportKind> exportKind;
    FindingsOptions findings;
    QStringList paths;

    bool has(unsigned groups) const { return (given & groups) != 0; }
};

// Thrown while the arguments are parsed and caught in main, which adds the prefix and the hint at
// --help and exits with ExitUsage.
struct UsageError {
    QString message;
};

// The value of `--name VALUE` or `--name=VALUE`; advances `i` past it.
QString optionValue(const QStringList &args, int &i, const QString &name)
{
    // With --row=5 the value is "5" and i stays where it is; with --row 5 it moves onto the value,
    // so that the caller's loop goes on behind it.
    const QString &arg = args[i];
    if (arg.startsWith(name + QLatin1Char('=')))
        return arg.mid(name.size() + 1);
    if (i + 1 >= args.size())
        throw UsageError{QStringLiteral("选项 %1 缺少参数").arg(name)};
    // The next argument is taken even when it begins with a dash, which is what lets --max-cap-len
    // -5 through.
    return args[++i];
}

bool isOption(const QString &arg, const char *name)
{
    // Only the whole name, or the name followed by "=", matches: --shown is not taken for --show
    // and ends up as an unknown option.
    const QLatin1String n(name);
    return arg == n || arg.startsWith(n + QLatin1Char('='));
}

void disableSwitches(Scope &scope, const QString &list)
{
    // Names are trimmed, so "luhao, caption" given as one argument works. The first unknown name
    // stops the loop with the earlier ones already disabled, which has no effect because main does
    // not go on after a UsageError.
    for (const QString &name : list.split(QLatin1Char(','))) {
        if (!scope.disable(name.trimmed()))
            throw UsageError{QStringLiteral("未知的检查开关：'%1'").arg(name)};
    }
}

int parseMaxCapLen(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // toInt clears ok for text that is not a number and for values outside int. The one int below
    // the allowed range, -2147483648, passes toInt and is refused by the second test.
    if (!ok || n < -2147483647)
        throw UsageError{QStringLiteral("最大字数应为 -2147483647 到 2147483647 之间的整数：'%1'").arg(text)};
    return n;
}

void takeOnce(std::optional<QString> &into, const QStringList &args, int &i, const QString &name)
{
    // Tests whether a value was given, not what it holds, so a second --sheet is refused even
    // after an empty --sheet= before it.
    if (into)
        throw UsageError{QStringLiteral("%1 只能给出一次").arg(name)};
    into = optionValue(args, i, name);
}

int parseRowNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // 65536 is the row limit of the .xls format. Whether the sheet itself reaches the row is left
    // to showProblem, once the workbook is loaded.
    if (!ok || n < 1 || n > 65536)
        throw UsageError{QStringLiteral("行号应为 1 到 65536 之间的整数：'%1'").arg(text)};
    return n;
}

// Takes `args[i]` when it is one of the findings options.
bool takeFindingsOption(FindingsOptions &f, const QStringList &args, int &i)
{
    for (const FindingsSwitch &s : kFindingsSwitches) {
        if (args[i] == QLatin1String(s.name)) {
            f.*s.flag = true;
            return true;
        }
    }
    for (const FindingsValue &v : kFindingsValues) {
        if (isOption(args[i], v.name)) {
            takeOnce(f.*v.value, args, i, QString::fromLatin1(v.name));
            return true;
        }
    }
    return false;
}

// The group of an option that was read; 0 for a path.
unsigned groupOf(const QString &arg)
{
    for (const OptionSpec &spec : kOptionSpecs) {
        if (isOption(arg, spec.name))
            return spec.group;
    }
    return 0;
}

// The mode the options ask for: showing cells, comparing two versions,
// dumping a workbook, exporting, or else checking.
Mode modeOf(unsigned given)
{
    if (given & (ShowOption | ShowPlace))
        return Mode::Show;
    if (given & DiffOption)
        return Mode::Diff;
    if (given & DumpOption)
        return Mode::Dump;
    if (given & ExportOption)
        return Mode::Export;
    return Mode::Check;
}

// What the modes demand beyond the options they take: "" when all is well.

// --show takes a sheet and either a cell or a row.
QString showPlaceFault(const Options &o)
{
    if (!o.show)
        return QStringLiteral("--sheet、--cell 和 --row 只能与 --show 同时给出");
    if (!o.sheet)
        return QStringLiteral("--show 缺少 --sheet 表单名");
    if (o.cell.has_value() == o.row.has_value())
        return QStringLiteral("--show 须给出 --cell 或 --row 之一");
    if (o.cell && !parseCellName(*o.cell))
        return QStringLiteral("不是单元格名称（应如 Z13）：'%1'").arg(*o.cell);
    return QString();
}

QString twoPathsFault(const Options &o)
{
    return o.paths.size() == 2 ? QString() : QStringLiteral("--diff 须给出旧版本和新版本两个路径");
}

QString onePathFault(const Options &o)
{
    if (o.paths.size() == 1)
        return QString();
    return o.paths.isEmpty() ? QStringLiteral("缺少要检查的路径") : QStringLiteral("只能给出一个要检查的路径");
}

// The findings options of a check go together; --raw stays the writes
// exactly.
QString findingsFault(const Options &o)
{
    const FindingsOptions &f = o.findings;
    if (f.reason && !f.accept)
        return QStringLiteral("--reason 只能与 --accept 同时给出");
    if (f.newOnly && o.raw)
        return QStringLiteral("--new-only 不能与 --raw 同时给出（--raw 原样输出所有写出）");
    if (f.report && !report_format_of(*f.report))
        return QStringLiteral("检查报告的文件名须以 .xlsx 或 .html 结尾：'%1'").arg(*f.report);
    return QString();
}

const char kFindingsOnlyForCheck[] = "--report、--accept、--reason、--new-only 和 --fail-on-findings 只能用于检查";

// Which options go with which mode: each mode's rules, looked at in this
// order, either refuse groups of options with their message or make a
// demand of the mode. A group no rule of a mode refuses goes with it.
struct UsageRule {
    Mode mode;
    unsigned refused;
    const char *message;
    QString (*fault)(const Options &);
};
const UsageRule kUsageRules[] = {
    {Mode::Show, Findings, kFindingsOnlyForCheck, nullptr},
    {Mode::Show, 0, nullptr, showPlaceFault},
    {Mode::Show, RawOutput | DumpOption | ExportOption | Switches | DiffOption | Paths,
     "--show 只能与 --sheet、--cell 或 --row、--json 同时给出", nullptr},
    {Mode::Diff, Findings, kFindingsOnlyForCheck, nullptr},
    {Mode::Diff, RawOutput | DumpOption | ExportOption | Switches, "--diff 只能与 --json 同时给出", nullptr},
    {Mode::Diff, 0, nullptr, twoPathsFault},
    {Mode::Dump, RawOutput | JsonOutput, "--dump 不能与 --raw 或 --json 同时给出", nullptr},
    {Mode::Dump, ExportOption, "--dump 不能与 --export 同时给出", nullptr},
    {Mode::Dump, Findings, kFindingsOnlyForCheck, nullptr},
    {Mode::Dump, Paths, "--dump 不能与检查路径同时给出", nullptr},
    {Mode::Export, Switches, "--export 不能与 --disable 或 --max-cap-len 同时给出", nullptr},
    {Mode::Export, Findings, kFindingsOnlyForCheck, nullptr},
    {Mode::Export, 0, nullptr, onePathFault},
    {Mode::Check, 0, nullptr, findingsFault},
    {Mode::Check, 0, nullptr, onePathFault},
};

void checkUsage(const Options &o)
{
    if (o.raw && o.json)
        throw UsageError{QStringLiteral("--raw 与 --json 不能同时给出")};
    for (const UsageRule &rule : kUsageRules) {
        if (rule.mode != o.mode)
            continue;
        if (o.has(rule.refused))
            throw UsageError{QString::fromUtf8(rule.message)};
        if (rule.fault) {
            const QString fault = rule.fault(o);
            if (!fault.isEmpty())
                throw UsageError{fault};
        }
    }
}

// Parses the arguments into one mode and its options. With --help or
// --version nothing after it is looked at.
Options parseArguments(const QStringList &args)
{
    Options o;
    bool positionalOnly = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (positionalOnly || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
            o.paths << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            positionalOnly = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            o.mode = Mode::Help;
            return o;
        } else if (arg == QLatin1String("--version")) {
            o.mode = Mode::Version;
            return o;
        } else if (takeFindingsOption(o.findings, args, i)) {
        } else if (arg == QLatin1String("--raw")) {
            o.raw = true;
        } else if (arg == QLatin1String("--json")) {
            o.json = true;
        } else if (isOption(arg, "--disable")) {
            disableSwitches(o.scope, optionValue(args, i, QStringLiteral("--disable")));
        } else if (isOption(arg, "--max-cap-len")) {
            o.scope.max_cap_len = parseMaxCapLen(optionValue(args, i, QStringLiteral("--max-cap-len")));
        } else if (isOption(arg, "--export")) {
            if (o.exportKind)
                throw UsageError{QStringLiteral("--export 只能给出一次")};
            const QString name = optionValue(args, i, QStringLiteral("--export"));
            o.exportKind = export_kind_named(name);
            if (!o.exportKind)
                throw UsageError{QStringLiteral("未知的导出：'%1'（可用 ccsds、page31、page27）").arg(name)};
        } else if (arg == QLatin1String("--diff")) {
        } else if (isOption(arg, "--dump")) {
            if (o.dump)
                throw UsageError{QStringLiteral("--dump 只能给出一次")};
            o.dump = optionValue(args, i, QStringLiteral("--dump"));
        } else if (isOption(arg, "--show")) {
            takeOnce(o.show, args, i, QStringLiteral("--show"));
        } else if (isOption(arg, "--sheet")) {
            takeOnce(o.sheet, args, i, QStringLiteral("--sheet"));
        } else if (isOption(arg, "--cell")) {
            takeOnce(o.cell, args, i, QStringLiteral("--cell"));
        } else if (isOption(arg, "--row")) {
            if (o.row)
                throw UsageError{QStringLiteral("--row 只能给出一次")};
            o.row = parseRowNumber(optionValue(args, i, QStringLiteral("--row")));
        } else {
            throw UsageError{QStringLiteral("未知的选项：%1").arg(arg)};
        }
        o.given |= groupOf(arg);
    }
    if (!o.paths.isEmpty())
        o.given |= Paths;
    o.mode = modeOf(o.given);
    checkUsage(o);
    return o;
}

void writeTo(FILE *stream, const QByteArray &bytes)
{
    // The length comes from the array, so a NUL byte within the text does not end the output.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// The modes that write no report lines (--dump, --show, --diff) tell the
// failure that ended their work on standard error, as one line.
void tellFailure(QStringView work)
{
    writeTo(stderr, (cli::showControls(describe_failure(std::current_exception(), work)) + QLatin1Char('\n')).toUtf8());
}

int dumpWorkbook(const QString &path)
{
    const int unreadable = path_names_nothing(path) ? ExitUsage : ExitFailed;
    try {
        const Workbook wb = loadWorkbook(path);
        writeWorkbookJson(wb, [](const std::string &piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
        std::fputc('\n', stdout);
        return ExitCompleted;
    } catch (...) {
        tellFailure(u"读取");
    }
    return unreadable;
}

int showCells(const Options &o)
{
    cli::ShowRequest request{*o.show, *o.sheet, 0, -1};
    if (o.cell) {
        const CellName cell = *parseCellName(*o.cell);
        request.row = cell.row;
        request.column = cell.column;
    } else {
        request.row = *o.row;
    }
    Workbook wb;
    try {
        wb = loadWorkbook(request.workbook);
    } catch (...) {
        tellFailure(u"读取");
        return path_names_nothing(request.workbook) ? ExitUsage : ExitFailed;
    }
    const QString problem = cli::showProblem(wb, request);
    if (!problem.isEmpty()) {
        writeTo(stderr, (cli::showControls(problem) + QLatin1Char('\n')).toUtf8());
        return ExitUsage;
    }
    const int index = *sheetIndexNamed(wb, request.sheet);
    if (o.json)
        writeTo(stdout, QByteArray::fromStdString(cli::excerptJson(wb, index, request)));
    else
        writeTo(stdout, cli::excerptTable(wb, index, request).toUtf8());
    return ExitCompleted;
}

// The path as the window hands it over: absolute and in the system's own
// notation; an empty path stays empty.
QString chosenPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    return platform::native_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

// Exit status as diff(1) gives it: 0 without differences, 1 with, 2 for a
// path that does not exist or cannot be compared.
int diffVersions(const Options &o)
{
    const QString &oldPath = o.paths[0];
    const QString &newPath = o.paths[1];
    for (const QString &path : {oldPath, newPath}) {
        if (path_names_nothing(path)) {
            writeTo(stderr, (QStringLiteral("不存在路径: ") + cli::showControls(path) + QLatin1Char('\n')).toUtf8());
            return ExitUsage;
        }
    }
    diff::VersionDiff found;
    try {
        found = diff::diff_versions(chosenPath(oldPath), chosenPath(newPath));
    } catch (...) {
        tellFailure(u"对比");
        return ExitUsage;
    }
    if (o.json) {
        const std::string json = cli::diffJson(found);
        std::fwrite(json.data(), 1, json.size(), stdout);
    } else {
        writeTo(stdout, cli::diffText(found, platform::terminal_shows_colours(stdout)).toUtf8());
    }
    return found.differences.empty() ? ExitCompleted : ExitFailed;
}

// What a person is told after the lines: in human output after them, beside
// --raw and --json on standard error, which keeps standard output for scripts.
void tellAfterRun(cli::StreamSink &sink, cli::OutputMode mode, const QStringList &notes)
{
    for (const QString &note : notes) {
        if (mode == cli::OutputMode::Human)
            sink.plainLine(note.toHtmlEscaped());
        else
            writeTo(stderr, (cli::showControls(note) + QLatin1Char('\n')).toUtf8());
    }
}

// The human summary of a completed run: new and accepted findings, and the
// accepted ones that the run no longer found. A run without findings or
// accepted ones ends as it always did.
QStringList findingsSummary(const FindingsSink &findings)
{
    const std::vector<FindingKey> gone = findings.acceptedNotFound();
    if (findings.newCount() + findings.acceptedCount() == 0 && gone.empty())
        return {};
    QStringList lines{findings_counts_text(findings.newCount(), findings.acceptedCount())};
    if (!gone.empty()) {
        lines << QStringLiteral("已接受但本次没有出现的问题（已改正、文字已改变或本次没有检查）：%1 个").arg(gone.size());
        for (const FindingKey &key : gone)
            lines << QStringLiteral("· ") + accepted_key_text(key);
    }
    return lines;
}

// Accepts every finding of the run not yet accepted; false when the file
// could not be written (or must not be: it could not be read).
bool acceptFindings(const FindingsSink &findings, const AcceptedLoad &accepted, const QString &file,
                    const QString &reason, QStringList &notes)
{
    const QString shownFile = platform::native_path(file);
    if (accepted.damaged()) {
        notes << QStringLiteral("没有接受任何问题：已接受的问题文件'%1'无法读取，没有改写它").arg(shownFile);
        return false;
    }
    std::vector<AcceptedEntry> entries = accepted.entries;
    int added = 0;
    for (const Finding &f : findings.findings()) {
        if (!f.accepted) {
            entries.push_back(accept_now(f, reason));
            ++added;
        }
    }
    if (added == 0) {
        notes << QStringLiteral("没有新问题需要接受");
        return true;
    }
    QString problem;
    if (!save_accepted(file, entries, &problem)) {
        notes << QStringLiteral("没有接受任何问题：无法写出'%1'（%2）").arg(shownFile, problem);
        return false;
    }
    notes << QStringLiteral("新接受了 %1 个问题，记在'%2'").arg(added).arg(shownFile);
    return true;
}

int checkPath(const Options &o)
{
    const cli::OutputMode mode =
        o.json ? cli::OutputMode::Json : o.raw ? cli::OutputMode::Raw : cli::OutputMode::Human;
    const bool ansi = mode == cli::OutputMode::Human && platform::terminal_shows_colours(stdout);
    cli::StreamSink sink(stdout, mode, ansi);
    const QString &path = o.paths.first();
    // A path that names nothing still gets its lines, but a script must be
    // able to tell it from a clean run. A dangling link names nothing; a link
    // loop names something that cannot be read, a failure.
    const int completed = path_names_nothing(path) ? ExitUsage : ExitCompleted;
    if (o.mode == Mode::Export) {
        const ExportRunEnd end = run_export(sink, *o.exportKind, chosenPath(path));
        return end == ExportRunEnd::Completed ? completed : ExitFailed;
    }
    const FindingsOptions &options = o.findings;
    const QString acceptedFile = accepted_file_for(chosenPath(path));
    const AcceptedLoad accepted = path_names_nothing(path) ? AcceptedLoad{} : load_accepted(acceptedFile);
    if (accepted.damaged())
        writeTo(stderr, (cli::showControls(damaged_accepted_line(acceptedFile, accepted.problem)) + QLatin1Char('\n')).toUtf8());

    FindingsSink findings(sink, accepted.entries, options.newOnly);
    const CheckRunEnd end = check_run(findings, path, o.scope);
    findings.finish();
    int status = end == CheckRunEnd::Completed ? completed : ExitFailed;
    int notAccepted = findings.newCount();
    QStringList notes;
    if (mode == cli::OutputMode::Human && end == CheckRunEnd::Completed)
        notes << findingsSummary(findings);
    if (options.report) {
        try {
            write_findings_report(*options.report, FindingsReport{chosenPath(path), findings.findings()});
            notes << QStringLiteral("检查报告已写到'%1'").arg(chosenPath(*options.report));
        } catch (const Failure &f) {
            notes << f.description();
            status = ExitFailed;
        }
    }
    if (options.accept) {
        if (end != CheckRunEnd::Completed)
            notes << QStringLiteral("检查没有进行到结束，没有接受任何问题");
        else if (acceptFindings(findings, accepted, acceptedFile, options.reason.value_or(QString()), notes))
            notAccepted = 0;
        else
            status = ExitFailed;
    }
    tellAfterRun(sink, mode, notes);
    if (status == ExitCompleted && options.failOnFindings && notAccepted > 0)
        status = ExitNewFindings;
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    use_large_memory_pages();
    // The program ends after its one run: the system takes the read
    // workbooks back then, faster than freeing them cell by cell meanwhile.
    keep_released_workbooks_until_exit();
    platform::use_utf8_standard_streams();
    platform::keep_every_file_name_byte();
    QCoreApplication app(argc, argv);
    Options options;
    try {
        options = parseArguments(app.arguments().mid(1));
    } catch (const UsageError &e) {
        writeTo(stderr, (QStringLiteral("用法错误：") + e.message + QStringLiteral("\n请用 --help 查看用法。\n")).toUtf8());
        return ExitUsage;
    }
    int status = ExitCompleted;
    switch (options.mode) {
    case Mode::Help: writeTo(stdout, helpText()); break;
    case Mode::Version: writeTo(stdout, (programVersion() + QLatin1Char('\n')).toUtf8()); break;
    case Mode::Show: status = showCells(options); break;
    case Mode::Diff: status = diffVersions(options); break;
    case Mode::Dump: status = dumpWorkbook(*options.dump); break;
    case Mode::Export:
    case Mode::Check: status = checkPath(options); break;
    }
    std::fflush(stdout);
    return status;
}
