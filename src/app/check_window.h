#pragma once
// The main window's widgets, menus, actions and tool bar, as data.
#include "scope.h"

#include <QSize>
#include <QString>
#include <vector>

class QMainWindow;
class QWidget;

namespace tabrix::app {

struct ActionSpec {
    const char *objectName;
    const char *text;     // UTF-8
    const char *shortcut; // "" for none
    bool checkable;       // a switch; on at start
    const char *icon;     // a picture built into the program; "" for none
    const char *toolTip;  // "" for none
    bool onAtStart = true; // a switch's state before the settings apply
};

// "-" stands for a separator; an entry named "menu_…" is a submenu of
// subMenuSpecs().
struct MenuSpec {
    const char *objectName;
    const char *title;
    std::vector<const char *> entries;
};

const std::vector<ActionSpec> &actionSpecs();
// The object name of a check switch's action in the 编辑 menu.
const char *switchActionName(const CheckSwitch &s);
const std::vector<MenuSpec> &menuSpecs();
// Submenus, filled by the window as it goes (最近打开).
const std::vector<MenuSpec> &subMenuSpecs();
// The tool bar's entries in order, "-" for a separator.
const std::vector<const char *> &toolBarEntries();

// The pictures of the window, built into the program (resources/tabrix.qrc)
// so that it looks the same from any working folder.
inline const char kWindowIcon[] = ":/assets/icon-lines.ico";
inline const char kBackgroundPicture[] = ":/assets/vema-ids.png";
// The window's size when it opens.
inline constexpr QSize kOpeningSize(841, 595);
// The lowest the window may be made. It is never narrower than its tool
// bar needs (its text depends on the system's font), unless that is wider
// than the window opens.
inline constexpr int kMinimumWindowHeight = 420;

// Builds the menus, actions, tool bar, status bar and central layout on
// `window`; the actions are children of the window, found by object name.
void setupCheckWindow(QMainWindow &window, QWidget *pane);

} // namespace tabrix::app
