#pragma once
// The About box's portrait (89 x 182 on black): a winged guardian in plate
// armour, standing with both hands on a sword held point down.

#include <QImage>
#include <QPainter>

class GuardianPainter {
public:
    static constexpr int Width = 89;
    static constexpr int Height = 182;
    static QImage Paint(double scale);

private:
    explicit GuardianPainter(QPainter& p) : p_(p) {}
    void Aura();
    void Wing(bool left);
    void Cape();
    void Legs();
    void Body();
    void Arms();
    void Head();

    QPainter& p_;
};
