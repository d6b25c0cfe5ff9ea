#pragma once

#include <QObject>
#include <QString>

namespace mail {

// The progress text of the Microsoft sign-in, one for the whole program: the
// sign-in sets it as it goes, the mail account screens show it and set it back
// to empty when the sign-in ends. UI thread only.
class SignInStep : public QObject {
    Q_OBJECT

public:
    const QString &text() const { return m_text; }
    void set(const QString &text);

Q_SIGNALS:
    void changed(const QString &text);

private:
    QString m_text;
};

SignInStep &msSignInStep();

}  // namespace mail
