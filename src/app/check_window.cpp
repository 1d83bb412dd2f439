/*
 * Lays out the main window from static tables: one lists the actions, the others arrange their
 * object names into menus, submenus and a tool bar. setupCheckWindow turns the tables into
 * widgets, creating the actions first and then looking them up by object name, so a name in a menu
 * or tool bar table must match one in the action table. The check switches come from
 * checkSwitches() and are merged into both the action table and the 编辑 menu. Each table is built
 * on first use and kept until the program ends, so references and C strings taken from it stay
 * usable.
 */
#include "check_window.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <string>

// The pictures are compiled into this static library; their registration
// is pulled in by name, outside any namespace.
static void registerPictures()
{
    Q_INIT_RESOURCE(tabrix);
}

namespace tabrix::app {

namespace {

// The check switches in the order of the 编辑 menu.
std::vector<const CheckSwitch *> switchesInMenuOrder()
{
    // Pointers rather than copies: switchActionName works out a switch's index from its address,
    // which a copied CheckSwitch would not have.
    std::vector<const CheckSwitch *> sorted;
    for (const CheckSwitch &s : checkSwitches())
        sorted.push_back(&s);
    // std::sort is not stable, so two switches with the same menuPlace could come out in either
    // order; distinct places keep the menu order fixed.
    std::sort(sorted.begin(), sorted.end(),
              [](const CheckSwitch *a, const CheckSwitch *b) { return a->menuPlace < b->menuPlace; });
    return sorted;
}

// The 编辑 menu's actions, one for each check switch, in menu order.
std::vector<ActionSpec> switchActionSpecs()
{
    std::vector<ActionSpec> specs;
    // onAtStart is left at its default of true, so every check switch starts ticked.
    for (const CheckSwitch *s : switchesInMenuOrder())
        specs.push_back({switchActionName(*s), s->text, "", true, "", ""});
    return specs;
}

// The pointers lead into the static strings of switchActionName, so the menu table can keep them
// after this vector is gone.
std::vector<const char *> switchActionNames()
{
    std::vector<const char *> names;
    for (const CheckSwitch *s : switchesInMenuOrder())
        names.push_back(switchActionName(*s));
    return names;
}

} // namespace

// `s` must be an element of checkSwitches() itself, not a copy, because its position there selects
// the name.
const char *switchActionName(const CheckSwitch &s)
{
    // Built once and never changed afterwards, which keeps every c_str() handed out valid. The
    // array's size is fixed at 7, so it has to be raised along with the number of switches.
    static const std::array<std::string, 7> names = [] {
        std::array<std::string, 7> n;
        for (size_t i = 0; i < n.size(); ++i)
            n[i] = std::string("action_") + checkSwitches()[i].name;
        return n;
    }();
    // Pointer subtraction gives the index: for the third switch the difference is 2, which picks
    // names[2].
    return names[size_t(&s - checkSwitches().data())].c_str();
}

const std::vector<ActionSpec> &actionSpecs()
{
    static const std::vector<ActionSpec> specs = [] {
        // The seventh field is given only for switches that start off, such as
        // action_auto_recheck; action_show_toolbar omits it and starts on. Plain actions carry the
        // default true as well, but makeAction reads it only when checkable is set.
        std::vector<ActionSpec> specs{
            {"action_open_file", "打开文件", "Ctrl+E", false, ":/assets/openfile.ico", ""},
            {"action_open_dir", "打开文件夹", "Ctrl+O", false, ":/assets/open.ico", ""},
            {"action_save_result", "保存结果", "Ctrl+S", false, ":/assets/save.ico", ""},
            {"action_export_findings_report", "导出检查报告…", "", false, "", ""},
            {"action_exit", "退出", "Ctrl+Q", false, ":/assets/exit.ico", ""},
            {"action_check", "开始检查", "F5", false, ":/assets/check.ico", ""},
            {"action_compare_versions", "对比两个版本", "F6", false, "", ""},
            {"action_auto_recheck", "文件变化时自动重新检查", "", true, "", "", false},
            {"action_set_max_caption_len", "设置最大字数", "", false, "", ""},
        };
        // Held in a variable because begin() and end() must belong to the same vector; two calls
        // of switchActionSpecs() would give iterators of two different ones.
        const std::vector<ActionSpec> switches = switchActionSpecs();
        specs.insert(specs.end(), switches.begin(), switches.end());
        specs.insert(specs.end(), {
            {"action_clear", "清空屏幕", "Ctrl+R", false, ":/assets/clear.ico", ""},
            {"action_set_font", "设置字体", "Alt+F", false, ":/assets/font.ico", ""},
            {"action_set_color", "设置颜色", "Alt+C", false, ":/assets/color.ico", "先选中文本，再设置颜色！"},
            {"action_show_toolbar", "显示工具栏", "Ctrl+T", true, "", ""},
            {"action_next_finding", "下一个问题", "F8", false, "", ""},
            {"action_previous_finding", "上一个问题", "Shift+F8", false, "", ""},
            {"action_filter_findings", "筛选问题", "Ctrl+F", false, "", ""},
            {"action_wrap_lines", "自动换行", "", true, "", "", false},
            {"action_new_only", "只显示新问题", "", true, "", "", false},
            {"action_export_ccsds_payload", "导出31单CCSDS和载荷源包信息", "", false, "", ""},
            {"action_31_pack_pagenum", "导出31单所属包对应页码信息", "", false, "", ""},
            {"action_27_page_num", "导出27单注入代号页码信息", "", false, "", ""},
            {"actionmazhi", "码值", "", false, "", ""},
            {"actioncolumns", "设置每行字节数", "", false, "", ""},
            {"action_max_bytes_to_display", "设置最大字节数", "", false, "", ""},
            {"action_info", "使用说明", "F1", false, "", ""},
            {"action_note", "注意事项", "F2", false, "", ""},
            {"action_auto_upgrade", "自动检查更新", "", true, "", ""},
            {"action_upgrade", "手动检查更新", "F4", false, "", ""},
            {"action_about", "关于", "F3", false, ":/assets/icon-lines.ico", ""},
        });
        return specs;
    }();
    return specs;
}

const std::vector<MenuSpec> &menuSpecs()
{
    // The order here is the order on the menu bar. "menu_recent" has no action: it is resolved
    // through subMenuSpecs() instead.
    static const std::vector<MenuSpec> specs{
        {"menu_file",
         "文件",
         {"action_open_file", "action_open_dir", "menu_recent", "-", "action_save_result", "action_export_findings_report", "-", "action_exit"}},
        {"menu_run",
         "运行",
         {"action_check", "action_compare_versions", "-", "action_auto_recheck", "-", "action_set_max_caption_len"}},
        {"menu_edit", "编辑", switchActionNames()},
        {"menu",
         "视图",
         {"action_clear", "-", "action_next_finding", "action_previous_finding", "action_filter_findings", "action_new_only", "-",
          "action_set_font", "action_set_color", "-", "action_wrap_lines", "action_show_toolbar"}},
        {"menu_2", "导出", {"action_export_ccsds_payload", "action_31_pack_pagenum", "action_27_page_num"}},
        {"menu_3", "查看", {"actionmazhi", "actioncolumns", "action_max_bytes_to_display"}},
        {"menu_help",
         "帮助",
         {"action_info", "action_note", "-", "action_auto_upgrade", "action_upgrade", "-", "action_about"}},
    };
    return specs;
}

const std::vector<MenuSpec> &subMenuSpecs()
{
    static const std::vector<MenuSpec> specs{{"menu_recent", "最近打开", {}}};
    return specs;
}

const std::vector<const char *> &toolBarEntries()
{
    // These are the same QAction objects as in the menus, so enabling, ticking or renaming one
    // shows in both places.
    static const std::vector<const char *> entries{
        "action_open_file", "action_open_dir", "-", "action_check", "-", "action_save_result",
        "action_clear",     "-",               "action_set_font", "action_set_color",
    };
    return entries;
}

namespace {

// The window is the action's parent and deletes it; the object name is the only way back to it, as
// callers may drop the returned pointer.
QAction *makeAction(QMainWindow &window, const ActionSpec &spec)
{
    auto *action = new QAction(QString::fromUtf8(spec.text), &window);
    action->setObjectName(QLatin1String(spec.objectName));
    if (*spec.shortcut)
        action->setShortcut(QKeySequence(QLatin1String(spec.shortcut)));
    if (spec.checkable) {
        // Must precede setChecked, which has no effect on an action that is not yet checkable.
        action->setCheckable(true);
        action->setChecked(spec.onAtStart);
    }
    // A missing picture leaves the action without icon.
    if (*spec.icon && QFile::exists(QLatin1String(spec.icon)))
        action->setIcon(QIcon(QLatin1String(spec.icon)));
    // Without a tool tip of its own, Qt derives one from the action's text.
    if (*spec.toolTip)
        action->setToolTip(QString::fromUtf8(spec.toolTip));
    return action;
}

bool isSeparator(const char *entry)
{
    // Only the exact string "-" counts; an empty entry already fails the first comparison, so the
    // second character is not read.
    return entry[0] == '-' && entry[1] == '\0';
}

const MenuSpec *subMenuSpec(const char *entry)
{
    for (const MenuSpec &spec : subMenuSpecs()) {
        // Compares the characters, not the pointers: equal literals from two tables need not share
        // an address.
        if (qstrcmp(spec.objectName, entry) == 0)
            return &spec;
    }
    return nullptr;
}

} // namespace

void setupCheckWindow(QMainWindow &window, QWidget *pane)
{
    // Comes before any lookup of a ":/assets/" path; otherwise QFile::exists would find nothing
    // and the window and its actions would stay without pictures.
    registerPictures();
    window.resize(kOpeningSize);
    window.setWindowTitle(QStringLiteral("Tabrix"));
    if (QFile::exists(QLatin1String(kWindowIcon)))
        window.setWindowIcon(QIcon(QLatin1String(kWindowIcon)));

    auto *central = new QWidget(&window);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout already belongs to `central`, so this makes the pane its child, and the pane is
    // deleted with the window.
    layout->addWidget(pane);
    window.setCentralWidget(central);

    // All actions have to exist before the menus and tool bar are filled, since both look them up
    // by name.
    for (const ActionSpec &spec : actionSpecs())
        makeAction(window, spec);
    // Gives null for a name that no action carries.
    const auto action = [&](const char *name) { return window.findChild<QAction *>(QLatin1String(name)); };

    auto *menubar = new QMenuBar(&window);
    menubar->setObjectName(QStringLiteral("menubar"));
    window.setMenuBar(menubar);
    for (const MenuSpec &spec : menuSpecs()) {
        // QMenuBar::addMenu does not take ownership of a menu, so the menu bar is passed as the
        // parent to delete it.
        auto *menu = new QMenu(QString::fromUtf8(spec.title), menubar);
        menu->setObjectName(QLatin1String(spec.objectName));
        for (const char *entry : spec.entries) {
            if (isSeparator(entry)) {
                menu->addSeparator();
            } else if (const MenuSpec *sub = subMenuSpec(entry)) {
                auto *subMenu = menu->addMenu(QString::fromUtf8(sub->title));
                // The submenu starts empty; its object name lets it be found and filled later.
                subMenu->setObjectName(QLatin1String(sub->objectName));
            } else {
                menu->addAction(action(entry));
            }
        }
        menubar->addMenu(menu);
    }

    auto *statusbar = new QStatusBar(&window);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    window.setStatusBar(statusbar);

    auto *toolBar = new QToolBar(QStringLiteral("toolBar"), &window);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    window.addToolBar(Qt::TopToolBarArea, toolBar);
    for (const char *entry : toolBarEntries()) {
        if (isSeparator(entry))
            toolBar->addSeparator();
        else
            toolBar->addAction(action(entry));
    }
    // Narrower, the tool bar's buttons would fold away behind its extension
    // arrow; but never wider than the window opens.
    const int margins = window.contentsMargins().left() + window.contentsMargins().right();
    // Measured only now because the size hint depends on the buttons just added. A tool bar
    // needing 700 pixels with margins of 0 gives a minimum width of 700; one needing 1000 is
    // capped at the opening width, 841.
    window.setMinimumSize(std::min(toolBar->sizeHint().width() + margins, kOpeningSize.width()),
                          kMinimumWindowHeight);
}

} // namespace tabrix::app
