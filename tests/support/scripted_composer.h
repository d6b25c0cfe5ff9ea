#pragma once

// A mail program for tests that keeps every draft it was given and opens,
// declines or fails as told.
#include "host_api/services/service_lookup.h"
#include "host_api/services/url_launcher.h"

#include <QList>

namespace testsupport {

enum class Composer { opens, declines, fails };

class ScriptedComposer final : public services::UrlLauncher {
public:
    explicit ScriptedComposer(Composer answer) : m_answer(answer) {}
    bool openUrl(QUrl) override { return false; }
    QCoro::Task<bool> composeMail(services::MailDraft draft) override
    {
        drafts.append(draft);
        if (m_answer == Composer::fails)
            throw services::ServiceError(QStringLiteral("Το πρόγραμμα email δεν άνοιξε."));
        co_return m_answer == Composer::opens;
    }
    QList<services::MailDraft> drafts;

private:
    Composer m_answer;
};

}  // namespace testsupport
