#pragma once

#include <QList>
#include <QWidget>

struct SavedProfile;

// A profile's round badge: a disc in the profile's colour with a drive (the local database) or a cloud on it.
class ProfileAvatar : public QWidget
{
    Q_OBJECT
public:
    ProfileAvatar(const QString &id, const QList<SavedProfile> &profiles, int size,
                  QWidget *parent = nullptr);

    QString id() const { return m_id; }
    uint32_t color() const { return m_color; }
    QString symbol() const;
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_id;
    uint32_t m_color;
    int m_size;
};
