#pragma once
// What a link of the pane opens: a web address as it is, anything else as
// the local file it names.
#include <QUrl>

namespace tabrix::app {

// A "file:" address, or an address without a scheme (a one-letter scheme is
// a drive letter) taken as a path, becomes a local file's address.
QUrl linkTarget(const QUrl &url);

} // namespace tabrix::app
