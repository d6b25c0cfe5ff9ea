#pragma once

#include <QList>
#include <QString>

namespace ai {

// One choice of the setting "aiProvider".
struct AiProvider {
    QString id;
    QString name;
    // Where the company makes its key, shown under the key field.
    QString keyHint;
};

// The providers in the order the settings offer them.
const QList<AiProvider> &aiProviders();

// The display name of a provider id; an unknown id is its own name.
QString providerName(const QString &id);

inline const QString localProvider = QStringLiteral("local");

// Why a cloud request is refused while the company allows only local AI.
inline const QString localOnlyRefusal =
    QStringLiteral("Η εταιρεία επιτρέπει μόνο τοπικό AI (χωρίς internet): Ρυθμίσεις → AI → Τοπικό AI.");

// Where the local model server is had, as the messages name it.
inline const QString ollamaSite = QStringLiteral("https://ollama.com");

}  // namespace ai
