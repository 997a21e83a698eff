#include "SegmentShape.h"

#include <algorithm>

namespace {

constexpr qreal kGap = 1.2;

// a b c d e f g, one row per digit.
constexpr quint8 kLit[10] = {
    0b0111111, // 0: a b c d e f
    0b0000110, // 1: b c
    0b1011011, // 2: a b d e g
    0b1001111, // 3: a b c d g
    0b1100110, // 4: b c f g
    0b1101101, // 5: a c d f g
    0b1111101, // 6: a c d e f g
    0b0000111, // 7: a b c
    0b1111111, // 8
    0b1101111, // 9: a b c d f g
};

} // namespace

namespace SegmentShape {

QList<QPolygonF> segments(const QSizeF &size)
{
    const qreal W = size.width();
    const qreal H = size.height();
    const qreal t = 0.2 * W;
    const qreal ht = t / 2;
    const qreal g = kGap;
    const qreal k = 0.12 * W;

    // Full slant at the top, none at the bottom.
    auto shear = [&](QPolygonF poly) {
        for (QPointF &p : poly)
            p.rx() += (1 - p.y() / H) * k;
        return poly;
    };
    auto horizontal = [&](qreal y) {
        return shear(QPolygonF{{ht + g, y},
                               {t + g, y - ht},
                               {W - t - g, y - ht},
                               {W - ht - g, y},
                               {W - t - g, y + ht},
                               {t + g, y + ht}});
    };
    auto vertical = [&](qreal x, qreal y0, qreal y1) {
        return shear(QPolygonF{{x, y0 + g},
                               {x + ht, y0 + ht + g},
                               {x + ht, y1 - ht - g},
                               {x, y1 - g},
                               {x - ht, y1 - ht - g},
                               {x - ht, y0 + ht + g}});
    };
    return {horizontal(ht),     vertical(W - ht, ht, H / 2), vertical(W - ht, H / 2, H - ht),
            horizontal(H - ht), vertical(ht, H / 2, H - ht), vertical(ht, ht, H / 2),
            horizontal(H / 2)};
}

quint8 litMask(int value)
{
    return kLit[std::clamp(value, 0, 9)];
}

bool isLit(int value, Segment segment)
{
    return litMask(value) & (1u << segment);
}

} // namespace SegmentShape
