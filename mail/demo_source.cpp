/*
 * Serves a fixed inbox from a JSON resource, which is parsed on the first request and kept for
 * later ones. Listing and reading both refuse a closed source before they touch the table. Dates
 * are counted back from a moment taken at construction, so they do not shift between calls.
 */
#include "mail/demo_source.h"

#include "platform/json.h"

#include <QFile>

namespace mail {

namespace {

QString textOf(const platform::Json &record, const char *key)
{
    return platform::fromUtf8(record.at(key).get<std::string>());
}

}  // namespace

DemoSource::DemoSource(const platform::Clock &clock) : m_reference(clock.now()), m_zone(clock.timeZone())
{}

const std::vector<DemoSource::DemoMail> &DemoSource::mails()
{
    if (m_mails)
        return *m_mails;
    QFile file(QStringLiteral(":/demo/mails.json"));
    file.open(QIODevice::ReadOnly);
    // Compiled into the program: a fault here is a fault of the build.
    const platform::Json table = platform::parseJson(file.readAll()).value();
    std::vector<DemoMail> mails;
    for (const platform::Json &record : table) {
        DemoMail mail;
        mail.header.id = textOf(record, "id");
        mail.header.fromEmail = textOf(record, "fromEmail");
        mail.header.fromName = textOf(record, "fromName");
        mail.header.subject = textOf(record, "subject");
        // With a reference of 12:00, a record of 90 minutes is dated 10:30.
        mail.header.date = toMinute(m_reference.addSecs(-60 * record.at("minutesBefore").get<qint64>()), m_zone);
        for (const platform::Json &line : record.at("lines"))
            mail.lines.append(platform::fromUtf8(line.get<std::string>()));
        mails.push_back(std::move(mail));
    }
    // Stored only after the whole table is read, so an exception on the way leaves no partial
    // inbox behind.
    m_mails = std::move(mails);
    return *m_mails;
}

QCoro::Task<QList<MailHeader>> DemoSource::list(int)
{
    refuseWhenClosed();
    QList<MailHeader> headers;
    // Nothing sorts here: the order of the list is the order of the records in the resource.
    for (const DemoMail &mail : mails())
        headers.append(mail.header);
    co_return headers;
}

QCoro::Task<MailRead> DemoSource::read(QString id)
{
    refuseWhenClosed();
    for (const DemoMail &mail : mails()) {
        if (mail.header.id != id)
            continue;
        MailRead read;
        read.fromEmail = mail.header.fromEmail;
        read.fromName = mail.header.fromName;
        read.subject = mail.header.subject;
        read.content = mail.lines.join(QLatin1Char('\n'));
        read.lines = mail.lines;
        co_return read;
    }
    // Reached only when no record has the id.
    throw platform::AppError(QStringLiteral("Το μήνυμα δεν βρέθηκε."));
}

}  // namespace mail
