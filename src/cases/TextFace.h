#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <memory>

// A font with its metrics and the widths of the words measured in it. Faces of the same font share their
// widths, so thousands of rows measure their texts mostly by looking words up.
class TextFace
{
public:
    explicit TextFace(const QFont &font);

    const QFont &font() const { return m_font; }
    const QFontMetricsF &metrics() const { return m_metrics; }
    qreal height() const { return m_height; }
    qreal advance(QStringView word) const;

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_height;
    std::shared_ptr<QHash<QString, qreal>> m_widths;
};
