// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Draws the window's pictures and writes them as PNG files into the folder given as argument:
//   QT_QPA_PLATFORM=offscreen make_window_pictures resources/window
// Every picture is drawn here from plain shapes; nothing is taken from elsewhere.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <QTextStream>
#include <cmath>
#include <functional>

namespace {

const QColor kNavy(0x17, 0x3a, 0x6e);
const QColor kSky(0x3f, 0x9c, 0xd0);
const QColor kPaper(0xfd, 0xfb, 0xf2);
const QColor kAmber(0xf3, 0xa6, 0x1f);

QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void Smooth(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// An envelope: body, flap and a faint fold, inside rect.
void DrawEnvelope(QPainter& p, const QRectF& rect, const QColor& paper, const QColor& line, qreal lineWidth) {
  p.save();
  p.setPen(QPen(line, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(paper);
  p.drawRoundedRect(rect, lineWidth, lineWidth);
  QPainterPath flap;
  flap.moveTo(rect.topLeft() + QPointF(lineWidth * 0.6, lineWidth * 0.6));
  flap.lineTo(rect.center().x(), rect.top() + rect.height() * 0.58);
  flap.lineTo(rect.topRight() + QPointF(-lineWidth * 0.6, lineWidth * 0.6));
  p.setBrush(Qt::NoBrush);
  p.drawPath(flap);
  p.restore();
}

void DrawRoundBadge(QPainter& p, const QRectF& rect, const QColor& light, const QColor& dark) {
  QRadialGradient fill(rect.center() - QPointF(rect.width() * 0.18, rect.height() * 0.22), rect.width() * 0.75);
  fill.setColorAt(0, light);
  fill.setColorAt(1, dark);
  p.setPen(QPen(dark.darker(130), 1.2));
  p.setBrush(fill);
  p.drawEllipse(rect);
  // A soft highlight in the upper half.
  QLinearGradient shine(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
  shine.setColorAt(0, QColor(255, 255, 255, 110));
  shine.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shine);
  p.drawEllipse(rect.adjusted(rect.width() * 0.15, rect.height() * 0.06, -rect.width() * 0.15, -rect.height() * 0.5));
}

QFont BoldFont(qreal pixelSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
  font.setBold(true);
  return font;
}

QImage ListItem() {
  QImage image = Canvas(16, 16);
  QPainter p(&image);
  Smooth(p);
  DrawEnvelope(p, QRectF(1.5, 3.5, 13, 9), kPaper, kNavy, 1.0);
  p.setPen(Qt::NoPen);
  p.setBrush(kAmber);
  p.drawEllipse(QRectF(10.5, 9.5, 5, 5));
  return image;
}

QImage InfoIcon() {
  QImage image = Canvas(32, 32);
  QPainter p(&image);
  Smooth(p);
  DrawRoundBadge(p, QRectF(2, 2, 28, 28), QColor(0x6c, 0xb4, 0xf0), QColor(0x1d, 0x55, 0xa8));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(13.6, 7, 4.8, 4.8));
  p.drawRoundedRect(QRectF(13.8, 13.2, 4.4, 11.5), 1.6, 1.6);
  return image;
}

QImage HelpIcon() {
  QImage image = Canvas(32, 32);
  QPainter p(&image);
  Smooth(p);
  DrawRoundBadge(p, QRectF(2, 2, 28, 28), QColor(0x7c, 0xd6, 0x8a), QColor(0x1f, 0x7d, 0x3a));
  // The question mark from two strokes and a dot.
  QPainterPath hook;
  hook.moveTo(11.2, 12.4);
  hook.cubicTo(11.2, 7.6, 20.8, 7.4, 20.8, 12.2);
  hook.cubicTo(20.8, 15.4, 16.0, 15.6, 16.0, 19.6);
  p.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(14.0, 21.6, 4.0, 4.0));
  return image;
}

QImage EndIcon() {
  QImage image = Canvas(32, 32);
  QPainter p(&image);
  Smooth(p);
  DrawRoundBadge(p, QRectF(2, 2, 28, 28), QColor(0xf2, 0x7b, 0x6b), QColor(0xa8, 0x22, 0x1a));
  // The switch-off sign: an open ring and a bar through its gap.
  p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(9.0, 9.5, 14, 14), 62 * 16, -304 * 16);
  p.drawLine(QPointF(16, 7.5), QPointF(16, 15.5));
  return image;
}

// A magnifying glass with its lens centred at centre.
void DrawLens(QPainter& p, QPointF centre, qreal radius, qreal width) {
  p.save();
  p.setPen(QPen(QColor(0x5a, 0x3a, 0x12), width * 1.25, Qt::SolidLine, Qt::RoundCap));
  const QPointF handleStart = centre + QPointF(radius * 0.72, radius * 0.72);
  p.drawLine(handleStart, handleStart + QPointF(radius * 0.9, radius * 0.9));
  p.setPen(QPen(kAmber, width));
  p.setBrush(QColor(255, 255, 255, 90));
  p.drawEllipse(centre, radius, radius);
  p.restore();
}

QImage WindowIcon() {
  QImage image = Canvas(32, 32);
  QPainter p(&image);
  Smooth(p);
  QLinearGradient back(0, 0, 32, 32);
  back.setColorAt(0, kSky);
  back.setColorAt(1, kNavy);
  p.setPen(Qt::NoPen);
  p.setBrush(back);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  DrawEnvelope(p, QRectF(4.5, 6.5, 19, 13), kPaper, kNavy, 1.4);
  DrawLens(p, QPointF(20.5, 20.5), 5.6, 2.2);
  return image;
}

QImage BannerPointer() {
  QImage image = Canvas(32, 32);
  QPainter p(&image);
  Smooth(p);
  // A pointing hand: the index finger up, its tip the hot spot (12, 1).
  QPainterPath hand;
  hand.addRoundedRect(QRectF(9.5, 1.0, 5.5, 15), 2.75, 2.75);
  hand.addRoundedRect(QRectF(14.5, 9.0, 4.5, 9), 2.2, 2.2);
  hand.addRoundedRect(QRectF(18.5, 10.0, 4.5, 9), 2.2, 2.2);
  hand.addRoundedRect(QRectF(22.0, 11.5, 4.0, 8), 2.0, 2.0);
  hand.addRoundedRect(QRectF(8.5, 13.0, 17.5, 13.5), 4.5, 4.5);
  QTransform thumb;
  thumb.translate(9.5, 17.5);
  thumb.rotate(-38);
  hand.addPath(thumb.map([] {
    QPainterPath t;
    t.addRoundedRect(QRectF(-9.0, -2.5, 10, 5), 2.5, 2.5);
    return t;
  }()));
  hand = hand.simplified();
  p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  p.drawPath(hand);
  return image;
}

QImage Banner() {
  QImage image = Canvas(123, 32);
  QPainter p(&image);
  Smooth(p);
  QLinearGradient back(0, 0, 123, 0);
  back.setColorAt(0, QColor(0xe8, 0x6a, 0x1a));
  back.setColorAt(1, kAmber);
  p.setPen(QPen(QColor(0x9c, 0x3f, 0x0c), 1));
  p.setBrush(back);
  p.drawRect(QRectF(0.5, 0.5, 122, 31));
  DrawEnvelope(p, QRectF(6.5, 8.5, 19, 14), kPaper, QColor(0x9c, 0x3f, 0x0c), 1.3);
  p.setPen(Qt::white);
  p.setFont(BoldFont(13));
  p.drawText(QRectF(31, 2, 90, 17), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Korvanne"));
  QFont small = BoldFont(9);
  small.setBold(false);
  p.setFont(small);
  p.drawText(QRectF(31, 17, 90, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("weitere Programme"));
  return image;
}

QImage Decoration() {
  QImage image = Canvas(123, 209);
  QPainter p(&image);
  Smooth(p);
  QLinearGradient back(0, 0, 0, 209);
  back.setColorAt(0, QColor(0x0f, 0x2a, 0x52));
  back.setColorAt(1, QColor(0x2b, 0x8f, 0xb3));
  p.setPen(Qt::NoPen);
  p.setBrush(back);
  p.drawRect(0, 0, 123, 209);

  // The name at the top.
  p.setPen(Qt::white);
  p.setFont(BoldFont(19));
  p.drawText(QRectF(0, 6, 123, 26), Qt::AlignCenter, QStringLiteral("Quorvex"));
  p.setPen(QColor(255, 255, 255, 90));
  p.drawLine(QPointF(22, 35.5), QPointF(101, 35.5));

  // Letters tumbling into a funnel ...
  const struct {
    qreal x, y, angle, scale;
  } letters[] = {{14, 44, -18, 1.0}, {52, 40, 8, 1.1}, {88, 46, 20, 0.95}, {32, 62, 12, 0.9}, {72, 64, -10, 1.0}};
  for (const auto& letter : letters) {
    p.save();
    p.translate(letter.x + 11, letter.y + 8);
    p.rotate(letter.angle);
    p.scale(letter.scale, letter.scale);
    DrawEnvelope(p, QRectF(-11, -7.5, 22, 15), kPaper, kNavy, 1.3);
    p.restore();
  }
  QPainterPath funnel;
  funnel.moveTo(16, 86);
  funnel.lineTo(107, 86);
  funnel.lineTo(70, 120);
  funnel.lineTo(70, 132);
  funnel.lineTo(53, 132);
  funnel.lineTo(53, 120);
  funnel.closeSubpath();
  QLinearGradient metal(16, 0, 107, 0);
  metal.setColorAt(0, QColor(0xc9, 0xd6, 0xe3));
  metal.setColorAt(0.45, QColor(0xf7, 0xfa, 0xfd));
  metal.setColorAt(1, QColor(0x8d, 0xa3, 0xb8));
  p.setPen(QPen(QColor(0x0c, 0x22, 0x44), 1.2));
  p.setBrush(metal);
  p.drawPath(funnel);

  // ... and coming out as a tidy list of addresses.
  p.setPen(kAmber);
  p.setFont(BoldFont(13));
  p.drawText(QRectF(53, 133, 17, 15), Qt::AlignCenter, QStringLiteral("@"));
  const QRectF card(14, 151, 95, 50);
  p.setPen(QPen(QColor(0x0c, 0x22, 0x44), 1.2));
  p.setBrush(kPaper);
  p.drawRoundedRect(card, 4, 4);
  const qreal widths[] = {62, 48, 70, 54, 40};
  for (int row = 0; row < 5; ++row) {
    const qreal y = card.top() + 8 + row * 8.2;
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawEllipse(QRectF(card.left() + 6, y - 2.2, 4.4, 4.4));
    p.setBrush(QColor(0x4a, 0x64, 0x86));
    p.drawRoundedRect(QRectF(card.left() + 14, y - 1.4, widths[row], 2.8), 1.4, 1.4);
  }
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    QTextStream(stderr) << "Aufruf: make_window_pictures <Zielordner>\n";
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const struct {
    const char* name;
    std::function<QImage()> draw;
  } pictures[] = {{"list_item.png", ListItem},   {"info.png", InfoIcon},       {"help.png", HelpIcon},
                  {"end.png", EndIcon},          {"quorvex.png", WindowIcon},  {"banner_pointer.png", BannerPointer},
                  {"banner.png", Banner},        {"decoration.png", Decoration}};
  for (const auto& picture : pictures) {
    const QString path = folder + QLatin1Char('/') + QString::fromLatin1(picture.name);
    if (!picture.draw().save(path, "PNG")) {
      QTextStream(stderr) << "Konnte " << path << " nicht schreiben.\n";
      return 1;
    }
  }
  return 0;
}
