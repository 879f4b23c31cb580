// Draws the window layer's icons and wallpaper. The images are committed under images/; build and
// run this (target make_window_images, with QT_QPA_PLATFORM=offscreen) only to change them:
//     make_window_images <folder>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <functional>

namespace {

// Folder every image is saved into; main sets it before anything is drawn, to argv[1] or to "."
// when no folder is given.
QString g_folder;

// Draws a square icon of size pixels on a transparent ARGB background with antialiasing, runs draw
// on it, and ends the painter before saving so the drawing is finished when the image is written
// as folder/name in ICO format.
void Icon(const char* name, int size, const std::function<void(QPainter&)>& draw) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    image.save(g_folder + "/" + name, "ICO");
}

// Reads the list as x,y pairs, so it must hold an even count: {3, 8, 6, 12, 13, 3} gives the
// points (3,8), (6,12) and (13,3).
QPolygon Poly(std::initializer_list<int> xy) {
    QPolygon polygon;
    for (auto it = xy.begin(); it != xy.end(); it += 2) polygon << QPoint(*it, *(it + 1));
    return polygon;
}

// Colours shared by several icons; single-use colours are written where they are used.
const QColor kBlue("#1f4e9a"), kGreen("#1b7f2a"), kRed("#b3261e"), kDark("#333333");

// A 16-pixel arrow: each polygon is drawn in turn with a dark 1-pixel outline and a blue fill, so
// a two-part arrow such as a double chevron is two separate shapes.
void Arrow(const char* name, std::initializer_list<QPolygon> shapes) {
    Icon(name, 16, [&](QPainter& p) {
        p.setPen(QPen(QColor("#0b2a5c"), 1));
        p.setBrush(kBlue);
        for (const QPolygon& shape : shapes) p.drawPolygon(shape);
    });
}

// Two 2.5-pixel red diagonals between (3,3) and (13,13), forming an X.
void Cross(const char* name) {
    Icon(name, 16, [](QPainter& p) {
        p.setPen(QPen(kRed, 2.5));
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
    });
}

// A green check mark: a polyline down from (3,8) to (6,12), then up to (13,3).
void Tick(const char* name) {
    Icon(name, 16, [](QPainter& p) {
        p.setPen(QPen(kGreen, 2.5));
        p.drawPolyline(Poly({3, 8, 6, 12, 13, 3}));
    });
}

// The pen is off, so only fills are drawn: a blue disk with a white bar and a white dot below it.
void Help(const char* name) {
    Icon(name, 16, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(1, 1, 14, 14);
        p.setBrush(Qt::white);
        p.drawRect(7, 4, 2, 5);
        p.drawRect(7, 10, 2, 2);
    });
}

}  // namespace

// The application object is created first so that painting works; the header's offscreen platform
// lets this run without a display.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    g_folder = argc > 1 ? argv[1] : ".";

    // First and last pair a thin bar with a triangle; prior and next are two chevrons, e.g.
    // (8,3)-(2,8)-(8,12) and (14,3)-(8,8)-(14,12) for prior.
    Arrow("WAVCRFIRST.ICO", {Poly({3, 3, 4, 3, 4, 12, 3, 12}), Poly({12, 3, 5, 8, 12, 12})});
    Arrow("WAVCRPRIOR.ICO", {Poly({8, 3, 2, 8, 8, 12}), Poly({14, 3, 8, 8, 14, 12})});
    Arrow("WAVCRUP.ICO", {Poly({8, 3, 3, 11, 13, 11})});
    Arrow("WAVCRDOWN.ICO", {Poly({3, 4, 13, 4, 8, 12})});
    Arrow("WAVCRNEXT.ICO", {Poly({2, 3, 8, 8, 2, 12}), Poly({8, 3, 14, 8, 8, 12})});
    Arrow("WAVCRLAST.ICO", {Poly({4, 3, 11, 8, 4, 12}), Poly({11, 3, 12, 3, 12, 12, 11, 12})});
    Icon("WAFIND.ICO", 16, [](QPainter& p) {
        p.setPen(QPen(kDark, 2));
        p.drawEllipse(2, 2, 8, 8);
        p.drawLine(9, 9, 14, 14);
    });
    // The same drawing is saved under two names here, as Cross and Help are below.
    Tick("WAMARK.ICO");
    Tick("WAOK.ICO");
    Icon("WAINSERT.ICO", 16, [](QPainter& p) {
        p.fillRect(7, 2, 3, 12, kGreen);
        p.fillRect(2, 7, 12, 3, kGreen);
    });
    Icon("WACHANGE.ICO", 16, [](QPainter& p) {
        p.setPen(QPen(QColor("#6b4500"), 1));
        p.setBrush(QColor("#c98a1b"));
        p.drawPolygon(Poly({3, 13, 4, 10, 11, 3, 13, 5, 6, 12}));
    });
    Cross("WADELETE.ICO");
    Cross("STANDARD-CANCEL.ICO");
    Icon("WACANCEL.ICO", 16, [](QPainter& p) {
        p.setPen(QPen(kRed, 2));
        p.drawEllipse(2, 2, 12, 12);
        p.drawLine(4, 12, 12, 4);
    });
    Icon("WADITTO.ICO", 16, [](QPainter& p) {
        p.fillRect(4, 3, 3, 6, kDark);
        p.fillRect(9, 3, 3, 6, kDark);
    });
    Help("WAVCRHELP.ICO");
    Help("WAHELP.ICO");
    Icon("WAVIEW.ICO", 16, [](QPainter& p) {
        p.setPen(QPen(kDark, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(2, 4, 12, 8);
        p.setBrush(kBlue);
        p.drawEllipse(6, 6, 4, 4);
    });
    Icon("WACLOSE.ICO", 16, [](QPainter& p) {
        p.setPen(QPen(QColor("#4a2a0b"), 1));
        p.setBrush(QColor("#8a5a2b"));
        p.drawRect(4, 2, 8, 12);
        p.setBrush(QColor("#f0d060"));
        p.drawEllipse(9, 7, 2, 2);
    });
    Icon("WASELECT.ICO", 16, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kDark);
        p.drawPolygon(Poly({4, 2, 4, 13, 7, 10, 9, 14, 11, 13, 9, 9, 13, 9}));
    });
    Icon("STANDARD-SAVE.ICO", 16, [](QPainter& p) {
        p.fillRect(2, 2, 12, 12, kBlue);
        p.fillRect(4, 3, 8, 4, Qt::white);
        p.fillRect(5, 10, 6, 4, QColor("#cccccc"));
    });
    // The 32-pixel icons: an envelope whose flap is a polyline from the top corners down to
    // (16,18).
    Icon("envelope3-32.ico", 32, [](QPainter& p) {
        p.setPen(QPen(QColor("#6b5b3a"), 2));
        p.setBrush(QColor("#f4f1e6"));
        p.drawRect(3, 8, 25, 16);
        p.drawPolyline(Poly({3, 8, 16, 18, 28, 8}));
    });
    Icon("import.ico", 32, [](QPainter& p) {
        p.setPen(QPen(kBlue, 2));
        p.setBrush(QColor("#e8eef6"));
        p.drawRect(6, 14, 20, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPolygon(Poly({13, 2, 19, 2, 19, 10, 23, 10, 16, 17, 9, 10, 13, 10}));
    });

    // The wallpaper is RGB32, with no alpha, and is filled with a diagonal gradient from the
    // top-left corner to the bottom-right corner.
    QImage wallpaper(256, 256, QImage::Format_RGB32);
    QPainter painter(&wallpaper);
    QLinearGradient gradient(0, 0, 256, 256);
    gradient.setColorAt(0, QColor("#e6edf4"));
    gradient.setColorAt(1, QColor("#c3d2e0"));
    painter.fillRect(wallpaper.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Antialiasing is switched on after the gradient fill, so it only affects the two translucent
    // circles: alpha 160, radius 34 at (64,64) and radius 42 at (192,192).
    painter.setBrush(QColor(213, 224, 234, 160));
    painter.drawEllipse(QPoint(64, 64), 34, 34);
    painter.drawEllipse(QPoint(192, 192), 42, 42);
    painter.end();
    // Saved as JPEG with quality 85.
    wallpaper.save(g_folder + "/Corvale-med.jpg", "JPEG", 85);
    return 0;
}
