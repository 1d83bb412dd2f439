#pragma once
// Renders one write of the report sink for a terminal or a plain-text file,
// as the output pane shows it: markup applied or dropped, entities decoded,
// white space collapsed, <br> as a line break. The command line, the
// findings reports and the accepted findings all read lines this way.
#include <QString>

namespace tabrix::cli {

// What becomes of control characters and lone surrogates of the text.
enum class Controls {
    Keep, // as they are (for output that escapes them itself, such as JSON)
    Show, // as visible escapes, so that a cell cannot drive the terminal
};

// `ansi` selects terminal colours (and bold for large font sizes); without
// it the result is plain text. The line break that follows every write is
// not part of the result.
QString renderWrite(const QString &text, bool ansi, Controls controls = Controls::Keep);

// The text with every control character (C0 but tab and line feed, DEL,
// C1) written as a visible escape such as \x1b, and every lone surrogate,
// which has no UTF-8 form, as \ud800 (the way JSON writes it); but one that
// carries a byte of a file name that is no UTF-8 (U+DC80..U+DCFF) as that
// byte, \xff.
QString showControls(const QString &text);

// The text with only its lone surrogates written as \ud800 (the bytes of
// file names as \xff); everything else stays exactly as it is.
QString showLoneSurrogates(const QString &text);

// A report line as --json gives it: its writes as they were written, and as
// a person reads them, each write on a line of its own.
struct LineWrites {
    QString markup;
    QString text;
    int writes = 0;

    void add(const QString &write);
    void clear() { *this = {}; }
};

} // namespace tabrix::cli
