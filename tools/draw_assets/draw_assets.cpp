// Draws the window's pictures: the tool bar icons, the window icon and the
// background tile of the output pane, and the program's icon for the
// desktop (tabrix-48.png, tabrix-256.png). Usage: tabrix-draw-assets FOLDER
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

// The drawing functions use literal coordinates laid out for a 48 by 48 square, so changing this
// value alone would crop the pictures or leave a margin, and would also alter the factor in
// saveThemeIcon.
constexpr int kSize = 48;

// A new QImage has uninitialised pixels, so the fill is what makes the area around a drawing
// transparent.
QImage canvas()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Round caps extend half the width past each end point: a 4 wide line that starts at y = 5 reaches
// up to y = 3.
QPen outline(const QColor &color, qreal width = 2.5)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawWindowIcon(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 9, 9);
    p.setPen(outline(Qt::white, 3.5));
    // The lowest line stops at x = 22 instead of 37 to leave room for the tick, which starts at x
    // = 25 and is drawn afterwards.
    for (int y : {15, 24, 33})
        p.drawLine(QPointF(11, y), QPointF(y == 33 ? 22 : 37, y));
    p.setPen(outline(QColor(0x5c, 0xe0, 0x8a), 4));
    p.drawPolyline(QPolygonF({QPointF(25, 33), QPointF(30, 38), QPointF(40, 27)}));
}

void drawDocument(QPainter &p)
{
    QPainterPath page;
    page.moveTo(10, 4);
    page.lineTo(30, 4);
    page.lineTo(39, 13);
    page.lineTo(39, 44);
    page.lineTo(10, 44);
    page.closeSubpath();
    p.setPen(outline(QColor(0x2b, 0x57, 0x9a)));
    p.setBrush(Qt::white);
    p.drawPath(page);
    // Adds the two inner edges of the folded corner; the page outline already has the slanted edge
    // from (30, 4) to (39, 13).
    p.drawPolyline(QPolygonF({QPointF(30, 4), QPointF(30, 13), QPointF(39, 13)}));
    p.setPen(outline(QColor(0x21, 0x8a, 0x4b), 2));
    for (int y : {20, 27, 34})
        p.drawLine(QPointF(15, y), QPointF(34, y));
}

void drawFolder(QPainter &p)
{
    p.setPen(outline(QColor(0xb0, 0x7a, 0x10)));
    p.setBrush(QColor(0xf5, 0xc2, 0x42));
    QPainterPath folder;
    folder.moveTo(4, 12);
    folder.lineTo(18, 12);
    folder.lineTo(22, 16);
    folder.lineTo(44, 16);
    folder.lineTo(44, 40);
    folder.lineTo(4, 40);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setBrush(QColor(0xfb, 0xd8, 0x6d));
    // The front flap is drawn last so that it covers the lower part of the back, whose two bottom
    // corners it shares.
    p.drawPolygon(QPolygonF({QPointF(4, 40), QPointF(10, 22), QPointF(47, 22), QPointF(44, 40)}));
}

void drawSave(QPainter &p)
{
    p.setPen(outline(QColor(0x1d, 0x3f, 0x72)));
    p.setBrush(QColor(0x3a, 0x6e, 0xc4));
    p.drawRoundedRect(QRectF(6, 6, 36, 36), 4, 4);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(13, 6, 20, 12));
    p.setBrush(QColor(0xdd, 0xe6, 0xf3));
    p.drawRect(QRectF(12, 26, 24, 16));
}

void drawExit(QPainter &p)
{
    p.setPen(outline(QColor(0xc6, 0x28, 0x28), 4));
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. Starting at
    // 120 and sweeping 300 degrees ends at 60, which leaves a 60 degree gap centred on the top for
    // the vertical line at x = 24.
    p.drawArc(QRectF(8, 9, 32, 32), 120 * 16, 300 * 16);
    p.drawLine(QPointF(24, 5), QPointF(24, 24));
}

void drawCheck(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x9e, 0x4f));
    p.drawEllipse(QRectF(4, 4, 40, 40));
    p.setPen(outline(Qt::white, 5));
    p.drawPolyline(QPolygonF({QPointF(14, 25), QPointF(21, 32), QPointF(34, 16)}));
}

void drawClear(QPainter &p)
{
    p.setPen(outline(QColor(0x55, 0x55, 0x55)));
    p.setBrush(QColor(0xd9, 0xd9, 0xd9));
    p.drawPolygon(QPolygonF({QPointF(12, 14), QPointF(36, 14), QPointF(33, 44), QPointF(15, 44)}));
    p.drawLine(QPointF(8, 10), QPointF(40, 10));
    p.drawLine(QPointF(19, 10), QPointF(21, 5));
    p.drawLine(QPointF(21, 5), QPointF(27, 5));
    p.drawLine(QPointF(27, 5), QPointF(29, 10));
    for (int x : {19, 24, 29})
        p.drawLine(QPointF(x, 19), QPointF(x, 39));
}

void drawFont(QPainter &p)
{
    // If this family is not installed, Qt substitutes another, so the letter's shape depends on
    // the machine that runs the tool.
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(38);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x33, 0x33, 0x99));
    // The box is 4 pixels shorter than the canvas, which centres the letter at y = 22 and leaves
    // the bottom for the bar at y = 44.
    p.drawText(QRectF(0, 0, kSize, kSize - 4), Qt::AlignCenter, QStringLiteral("A"));
    p.setPen(outline(QColor(0xe1, 0x36, 0x61), 3));
    p.drawLine(QPointF(8, 44), QPointF(40, 44));
}

void drawColor(QPainter &p)
{
    p.setPen(outline(QColor(0x6b, 0x4f, 0x2a)));
    p.setBrush(QColor(0xf3, 0xe3, 0xc3));
    p.drawEllipse(QRectF(4, 6, 40, 36));
    p.setPen(Qt::NoPen);
    const QColor paints[] = {QColor(0xe5, 0x39, 0x35), QColor(0xfb, 0x8c, 0x00), QColor(0x43, 0xa0, 0x47),
                             QColor(0x1e, 0x88, 0xe5), QColor(0x8e, 0x24, 0xaa)};
    // Each spot takes the paint with the same index, so both arrays and the loop's bound must
    // change together.
    const QPointF spots[] = {{14, 18}, {24, 13}, {34, 18}, {35, 29}, {14, 29}};
    for (int i = 0; i < 5; ++i) {
        p.setBrush(paints[i]);
        p.drawEllipse(spots[i], 4.5, 4.5);
    }
}

// A dark tile that repeats without seams: a fine grid with a few points of
// light, so that white text stays easy to read.
QImage backgroundTile()
{
    const int w = 240, h = 240;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0x14, 0x1d, 0x2b));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1c, 0x29, 0x3c), 1));
    for (int x = 0; x < w; x += 24)
        p.drawLine(x, 0, x, h);
    for (int y = 0; y < h; y += 24)
        p.drawLine(0, y, w, y);
    p.setPen(Qt::NoPen);
    // With a radius of 2, the dots stay between 10 and 213 on both axes, so none is cut at a
    // tile's edge.
    const QPoint stars[] = {{37, 61}, {151, 23}, {203, 131}, {89, 187}, {12, 149}, {176, 211}, {118, 97}};
    for (const QPoint &s : stars) {
        p.setBrush(QColor(0x3d, 0x5a, 0x80));
        p.drawEllipse(s, 2, 2);
    }
    return image;
}

// Calls `draw` with antialiasing on and the painter otherwise at its defaults, so each drawing
// function sets its own pen and brush.
bool saveIcon(const QString &folder, const char *name, const std::function<void(QPainter &)> &draw)
{
    QImage image = canvas();
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    // Needs Qt's ICO image plugin; save also returns false when the folder does not exist, as it
    // creates none.
    if (!image.save(path, "ICO")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The window icon for the desktop's icon theme, at `size` pixels square.
bool saveThemeIcon(const QString &path, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Redraws the shapes at the target size instead of enlarging pixels. Converting to qreal
        // first keeps the fraction: 256 / 48 gives 5.33, where integer division would give 5.
        p.scale(qreal(size) / kSize, qreal(size) / kSize);
        drawWindowIcon(p);
    }
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must exist before drawFont uses a font. It also removes the options Qt recognises from argc
    // and argv, so the count is checked after it.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tabrix-draw-assets FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The chain stops at the first failure; icons written before it stay in the folder, and the
    // later steps are skipped because `ok` is false.
    bool ok = saveIcon(folder, "icon-lines.ico", drawWindowIcon) && saveIcon(folder, "openfile.ico", drawDocument) &&
              saveIcon(folder, "open.ico", drawFolder) && saveIcon(folder, "save.ico", drawSave) &&
              saveIcon(folder, "exit.ico", drawExit) && saveIcon(folder, "check.ico", drawCheck) &&
              saveIcon(folder, "clear.ico", drawClear) && saveIcon(folder, "font.ico", drawFont) &&
              saveIcon(folder, "color.ico", drawColor);
    ok = ok && backgroundTile().save(folder + QStringLiteral("/vema-ids.png"), "PNG");
    for (int size : {48, 256})
        ok = ok && saveThemeIcon(folder + QStringLiteral("/tabrix-%1.png").arg(size), size);
    return ok ? 0 : 1;
}
