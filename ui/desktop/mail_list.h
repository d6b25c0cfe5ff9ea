#pragma once

// The mail list panel of the desktop window: its header, its message line,
// and the rows of the visible entries (a spinner while a refresh fills an
// empty list). Rows are kept by entry id, so a rebuild only changes texts.
#include "ui/common/mail_badges.h"
#include "ui/desktop/desktop_home_rules_p.h"

#include <QFrame>
#include <QHash>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace ui {

class ElidedLabel;
class MailRow;

struct MailRowData {
    QString id;
    MailRowLook look;
    AvatarLook avatar;
    PillText pill;
    QString time;
};

struct MailListContent {
    QString header;
    std::optional<QString> error;
    std::optional<QString> notice;
    bool spinner = false;
    QList<MailRowData> rows;
};

class MailListPanel final : public QFrame {
    Q_OBJECT

public:
    explicit MailListPanel(QWidget *parent = nullptr);

    void setContent(const MailListContent &content);
    // Answers whether the key was handled; an unhandled one goes on to the screen.
    void setKeyHandler(std::function<bool(int key)> handler) { m_keys = std::move(handler); }
    MailRow *row(const QString &id) const { return m_rows.value(id); }

signals:
    void clicked(const QString &id);
    void menuRequested(const QString &id, const QPoint &globalPosition);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<bool(int)> m_keys;
    QHash<QString, MailRow *> m_rows;
    ElidedLabel *m_count;
    QLabel *m_message;
    QStackedLayout *m_body;
    QWidget *m_spinner;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
};

// One entry: avatar, sender and subject, time and status pill.
class MailRow final : public QWidget {
    Q_OBJECT

public:
    explicit MailRow(QWidget *parent = nullptr);

    void setData(const MailRowData &data);
    const MailRowData &data() const { return m_data; }

signals:
    void clicked();
    void menuRequested(const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    MailRowData m_data;
    QWidget *m_avatarSlot;
    MailAvatar *m_avatar = nullptr;
    ElidedLabel *m_name;
    ElidedLabel *m_subject;
    QLabel *m_time;
    Pill *m_pill;
};

}  // namespace ui
