#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace base {

// A text a user may see, kept as a Greek template with its values apart, so
// that a screen translates it in the language of the moment and then fills
// it. A value is data, never translated (a file name, a character set, a
// number), or a text of its own, translated in its place (the failure that a
// note tells of).
class UserText {
public:
    using Value = std::variant<QString, UserText>;

    explicit UserText(QString greekTemplate, std::vector<Value> values = {});

    // Every template, this one's and its inner texts', through translate, then
    // filled; the data as it stands.
    QString filled(QString (*translate)(const QString &)) const;
    // The filled Greek text, for what stays Greek whatever the screen shows.
    QString greek() const;

private:
    QString m_template;
    std::vector<Value> m_values;
};

// The filled Greek of each text, in order.
QStringList greek(const QList<UserText> &texts);

}  // namespace base
