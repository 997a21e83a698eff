#include "TextFace.h"

TextFace::TextFace(const QFont &font) : m_font(font), m_metrics(font), m_height(m_metrics.height())
{
    static QHash<QString, std::shared_ptr<QHash<QString, qreal>>> shared;
    std::shared_ptr<QHash<QString, qreal>> &widths = shared[font.key()];
    if (!widths)
        widths = std::make_shared<QHash<QString, qreal>>();
    m_widths = widths;
}

qreal TextFace::advance(QStringView word) const
{
    // Names and numbers keep adding words; a full table starts over rather than growing without end.
    if (m_widths->size() > 50000)
        m_widths->clear();
    // Looked up without copying the word; only a new word is copied into the table.
    const QString probe = QString::fromRawData(word.data(), word.size());
    auto it = m_widths->constFind(probe);
    if (it == m_widths->constEnd()) {
        const QString key = word.toString();
        it = m_widths->insert(key, m_metrics.horizontalAdvance(key));
    }
    return *it;
}
