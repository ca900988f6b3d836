// Draws the exporter toolbar's icons (export, options, help, about) as 32 x 32
// PNG files into a folder: one rounded tile in the exporter's blue with a white
// sign, so the four read as one set. The repository keeps the output in icons/;
// run this after changing a drawing:
//   build/Exporter/zymexp_icon_art icons
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kSize = 32;
const QColor kTile(38, 92, 150);
const QColor kSign(255, 255, 255);

using Sign = std::function<void(QPainter&)>;

QImage tile(const Sign& sign)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kTile);
    p.drawRoundedRect(QRectF(1, 1, kSize - 2, kSize - 2), 6, 6);
    p.setPen(QPen(kSign, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    sign(p);
    return image;
}

// A model (a box in outline) with an arrow leaving it to the right.
void exportSign(QPainter& p)
{
    p.drawRect(QRectF(6, 9, 12, 14));
    p.drawLine(QPointF(13, 16), QPointF(26, 16));
    p.drawLine(QPointF(21, 11), QPointF(26, 16));
    p.drawLine(QPointF(21, 21), QPointF(26, 16));
}

// A gear: a ring with eight teeth around a hole.
void optionsSign(QPainter& p)
{
    const QPointF c(16, 16);
    QPainterPath gear;
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        QPainterPath tooth;
        tooth.addRect(QRectF(-2.5, -11, 5, 6));
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotateRadians(a);
        gear.addPath(t.map(tooth));
    }
    gear.addEllipse(c, 7.5, 7.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kSign);
    p.drawPath(gear.simplified());
    p.setBrush(kTile);
    p.drawEllipse(c, 3.5, 3.5);
}

void letterSign(QPainter& p, const char* letter)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kSign);
    p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, letter);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zymexp_icon_art FOLDER\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const QString folder = argv[1];
    struct Icon {
        const char* file;
        Sign sign;
    } icons[] = {
        {"export.png", exportSign},
        {"options.png", optionsSign},
        {"help.png", [](QPainter& p) { letterSign(p, "?"); }},
        {"about.png", [](QPainter& p) { letterSign(p, "i"); }},
    };
    for (const Icon& icon : icons) {
        const QString path = folder + "/" + icon.file;
        if (!tile(icon.sign).save(path, "PNG")) {
            std::fprintf(stderr, "%s: cannot be written\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
