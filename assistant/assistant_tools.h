#pragma once

#include "ai/privacy.h"
#include "assistant/assistant_state.h"
#include "platform/json.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace ai {

// The nine tools through which the model reads and changes the open order,
// searches the catalog and reads the mail list. A failure is an AppError with a
// finished Greek sentence, which the conversation hands to the model.
class AssistantTools {
public:
    // A provider id other than "local" is a cloud model: names go out as
    // pseudonyms and only item lines of the mails are sent.
    AssistantTools(AssistantState &state, QString provider, Privacy &privacy);

    // The definitions offered to every provider, in their order.
    static const platform::Json &list();
    // The list in OpenAI's (and the local model's) form of functions.
    static const platform::Json &functions();
    // The list as Gemini declares it: no "additionalProperties" anywhere, and
    // no "parameters" for a tool without any.
    static const platform::Json &geminiDeclarations();

    // One call with the arguments as an object; the result object.
    QCoro::Task<platform::Json> run(QString name, platform::Json args);

    // What the tools changed since the last clear, one line each.
    const QStringList &changes() const { return m_changes; }
    void clearChanges() { m_changes.clear(); }

private:
    platform::Json currentOrder();
    platform::Json searchItems(const platform::Json &args) const;
    QCoro::Task<platform::Json> changeRowItem(platform::Json args);
    platform::Json setRowQuantity(const platform::Json &args);
    platform::Json addRow(const platform::Json &args);
    platform::Json deleteRow(const platform::Json &args);
    platform::Json listEmails(const platform::Json &args);
    QCoro::Task<platform::Json> readEmail(platform::Json args);
    QCoro::Task<platform::Json> openEmail(platform::Json args);

    bool cloud() const { return m_cloud; }
    std::shared_ptr<app::Order> order() const;
    // The open order, when it is the one the model last read.
    std::shared_ptr<app::Order> orderToChange() const;
    // The row of the "row" argument, 1-based, of the order.
    engine::Row &row(app::Order &order, const platform::Json &args) const;
    const engine::Item &item(const QString &code) const;
    QString who(const QString &name, const QString &kind = Privacy::customerKind);
    QString from(const QString &name, const QString &address);
    QStringList lines(const QStringList &lines, qsizetype max) const;
    QString shortId(const QString &id);
    // The mail id of a short id or of an id given out or in the list now.
    QString mailId(const QString &text) const;

    AssistantState &m_state;
    bool m_cloud;
    Privacy &m_privacy;
    QHash<QString, QString> m_shortOf;
    QHash<QString, QString> m_realOf;
    QStringList m_changes;
    // The order get_current_order last described: changes land only on it.
    std::weak_ptr<app::Order> m_described;
};

}  // namespace ai
