#pragma once
// Renders one write of the report sink for a terminal or a plain-text file,
// as the output pane shows it: markup applied or dropped, entities decoded,
// white space collapsed, <br> as a line break.
#include <QString>

namespace tabrix::cli {

// `ansi` selects terminal colours (and bold for large font sizes); without
// it the result is plain text. The line break that follows every write is
// not part of the result.
QString renderWrite(const QString &text, bool ansi);

} // namespace tabrix::cli
