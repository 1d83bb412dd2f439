#pragma once
// Qt's own texts (the buttons of message boxes, the file, font and colour
// dialogs) in Chinese, whatever language the system runs in.
class QCoreApplication;

namespace tabrix::app {

// Loads Qt's Chinese translations from Qt's translation folder (Debian's
// qttranslations5-l10n) and makes Chinese the default locale. False when the
// translations are missing; the program then speaks Qt's English.
bool installChineseTranslations(QCoreApplication &app);

} // namespace tabrix::app
