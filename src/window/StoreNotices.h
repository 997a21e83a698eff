#pragma once

#include <QWidget>

class Banner;
class QVBoxLayout;

// What a main window says about the data files until it is dealt with: changes that could not be saved (with
// the system's reason, until a save works again) and damaged files set aside at load (naming the kept copy,
// with a way to show it in the file manager, until dismissed). Hidden while there is nothing to say.
class StoreNotices : public QWidget
{
    Q_OBJECT
public:
    explicit StoreNotices(QWidget *parent = nullptr);

    Banner *saveNotice() const { return m_save; }
    QList<Banner *> keptNotices() const;

private:
    void followSaves();
    void followKept();
    void updateVisibility();

    Banner *m_save;
    QWidget *m_kept;
    QVBoxLayout *m_keptColumn;
};
