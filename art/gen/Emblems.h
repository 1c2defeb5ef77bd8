#pragma once
// Small heraldic pictures: a horned monster skull, a band of three of them,
// an arrowhead and a shield with crossed swords.

#include <QPainter>
#include <QPointF>

class Emblems {
public:
    // A horned skull of height size centred on centre.
    static void MonsterHead(QPainter& p, const QPointF& centre, double size);
    // Three skulls, the middle one in front.
    static void MonsterBand(QPainter& p, const QPointF& centre, double size);
    // A bevelled brass arrowhead pointing left or right.
    static void Arrow(QPainter& p, const QPointF& centre, double size, bool pointsRight);
    // A sword lying from tip to pommel (the blade's width is size / 10).
    static void Sword(QPainter& p, const QPointF& tip, const QPointF& pommel, double width);
    // A shield on crossed swords.
    static void Crest(QPainter& p, const QPointF& centre, double height);
};
